// HTML to text in one forward pass: every scan (tag, comment, quoted value, raw
// text of script and style) moves the position forward and never back, so the
// work is linear however broken the markup.
#include "indexer/convert/html_text.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "indexer/convert/html_entities.h"
#include "indexer/convert/text_decoding.h"
#include "indexer/convert/text_file.h"

namespace tavik {
namespace {

bool IsHtmlSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == 0x00A0;
}

bool IsAsciiAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiAlnum(char16_t c) { return IsAsciiAlpha(c) || (c >= u'0' && c <= u'9'); }

// Inline tags vanish, Block and Pre ask for a line end before the next text, Cell asks for a tab,
// LineBreak adds one line end per tag, and RawText content is skipped unseen.
enum class TagKind { Inline, Block, Cell, LineBreak, Pre, RawText };

// Expects the lower-cased name TagName produces; any name not matched here, unknown ones included,
// is Inline.
TagKind KindOf(std::string_view name) {
  static constexpr std::string_view kBlocks[] = {
      "address", "article",  "aside",  "blockquote", "body",     "caption", "center",   "dd",
      "details", "dialog",   "dir",    "div",        "dl",       "dt",      "fieldset", "figcaption",
      "figure",  "footer",   "form",   "frame",      "frameset", "h1",      "h2",       "h3",
      "h4",      "h5",       "h6",     "head",       "header",   "hgroup",  "hr",       "html",
      "iframe",  "legend",   "li",     "listing",    "main",     "menu",    "nav",      "noframes",
      "ol",      "optgroup", "option", "p",          "section",  "select",  "summary",  "table",
      "tbody",   "textarea", "tfoot",  "thead",      "title",    "tr",      "ul",       "xmp"};
  if (name == "br") return TagKind::LineBreak;
  if (name == "td" || name == "th") return TagKind::Cell;
  if (name == "pre") return TagKind::Pre;
  if (name == "script" || name == "style") return TagKind::RawText;
  for (std::string_view b : kBlocks)
    if (name == b) return TagKind::Block;
  return TagKind::Inline;
}

// Collects visible text, turning separators into at most one blank, tab or run of
// line ends between two pieces of text (nothing at the start).
class TextSink {
 public:
  explicit TextSink(qsizetype reserve) { m_out.reserve(reserve); }

  // Space and Tab only raise m_pending, so a tab outranks a blank. Block lifts m_breaks to at
  // least one, so "</p><p>" still gives a single line end. LineBreak adds one per tag, capped at
  // two: "next<br/><br>after" gives "next\n\nafter".
  void Space() { m_pending = std::max(m_pending, 1); }
  void Tab() { m_pending = std::max(m_pending, 2); }
  void Block() { m_breaks = std::max(m_breaks, 1); }
  void LineBreak() { m_breaks = std::min(m_breaks + 1, 2); }

  // Flush runs first, so separators reach the output only once real text follows, and trailing
  // ones are dropped.
  void Char(char16_t c) {
    Flush();
    m_out += QChar(c);
  }
  // A code point above U+FFFF becomes a surrogate pair; for example, U+1F600 becomes D83D DE00.
  void CodePoint(char32_t cp) {
    Flush();
    if (cp > 0xFFFF) {
      m_out += QChar(QChar::highSurrogate(cp));
      m_out += QChar(QChar::lowSurrogate(cp));
    } else {
      m_out += QChar(char16_t(cp));
    }
  }
  // Text inside <pre>: white space kept, line ends made "\n".
  void PreChar(char16_t c, bool afterCr) {
    // A "\n" right after "\r" is dropped so "\r\n" yields one line end. The line end is written
    // directly, and pending separators are cleared rather than flushed.
    if (c == u'\n' && afterCr) return;
    if (c == u'\r' || c == u'\n') {
      m_breaks = 0;
      m_pending = 0;
      m_out += u'\n';
      return;
    }
    Char(c);
  }

  // Called once, at the end of Run.
  QString Take() { return std::move(m_out); }

 private:
  // Nothing is written before the first text. Line ends beat a tab, which beats a blank. After
  // output that already ends in "\n" (from <pre>), one fewer line end is added and no blank or
  // tab: m_breaks 2 then adds a single "\n".
  void Flush() {
    if (!m_out.isEmpty()) {
      const bool lineStart = m_out.back() == u'\n';
      if (m_breaks > 0) {
        for (int i = lineStart ? 1 : 0; i < m_breaks; ++i) m_out += u'\n';
      } else if (m_pending == 2 && !lineStart) {
        m_out += u'\t';
      } else if (m_pending == 1 && !lineStart) {
        m_out += u' ';
      }
    }
    m_pending = 0;
    m_breaks = 0;
  }

  QString m_out;
  int m_pending = 0;  // 1 blank, 2 tab
  int m_breaks = 0;   // line ends wanted before the next text
};

class HtmlScanner {
 public:
  // The sink reserves half the input's length as a first guess at the text's size.
  explicit HtmlScanner(QStringView html) : m_s(html), m_n(html.size()), m_sink(html.size() / 2) {}

  // Markup and Reference advance m_i themselves; every other branch moves one character. Inside
  // <pre>, white space goes to PreChar with whether the raw previous character was "\r".
  QString Run() {
    while (m_i < m_n) {
      const char16_t c = m_s[m_i].unicode();
      if (c == u'<') {
        Markup();
      } else if (c == u'&') {
        Reference();
      } else if (m_preDepth > 0) {
        m_sink.PreChar(c, m_i > 0 && m_s[m_i - 1] == u'\r');
        ++m_i;
      } else if (IsHtmlSpace(c)) {
        m_sink.Space();
        ++m_i;
      } else {
        m_sink.Char(c);
        ++m_i;
      }
    }
    return m_sink.Take();
  }

 private:
  // Case-insensitive, so "</STYLE>" matches. A missing match yields m_n, so an unclosed comment or
  // script swallows the rest of the input.
  qsizetype Find(QStringView what, qsizetype from) const {
    const qsizetype at = m_s.indexOf(what, from, Qt::CaseInsensitive);
    return at < 0 ? m_n : at;
  }
  void SkipPast(QStringView what, qsizetype from) {
    const qsizetype at = Find(what, from);
    m_i = at >= m_n ? m_n : at + what.size();
  }

  // Reads a tag name at m_i, lower-cased; long names come back truncated (no
  // tag of interest is longer than ten letters).
  std::string TagName() {
    std::string name;
    while (m_i < m_n) {
      const char16_t c = m_s[m_i].unicode();
      if (IsHtmlSpace(c) || c == u'/' || c == u'>') break;
      if (name.size() < 16) name += char(c < 0x80 ? (c >= u'A' && c <= u'Z' ? c + 32 : c) : '?');
      ++m_i;
    }
    return name;
  }

  // Skips attributes up to and past the closing '>'. A quote opens a value only
  // right after '=', as browsers read it.
  void SkipAttributes() {
    // A quote counts only after '=' and optional white space; it then jumps to the next quote of
    // the same kind. An unterminated value runs to the end, so "text<a href=\"unterminated>more"
    // gives "text".
    while (m_i < m_n) {
      const char16_t c = m_s[m_i].unicode();
      if (c == u'>') {
        ++m_i;
        return;
      }
      ++m_i;
      if (c != u'=') continue;
      while (m_i < m_n && IsHtmlSpace(m_s[m_i].unicode())) ++m_i;
      if (m_i < m_n && (m_s[m_i] == u'"' || m_s[m_i] == u'\'')) {
        const qsizetype close = m_s.indexOf(m_s[m_i], m_i + 1);
        m_i = close < 0 ? m_n : close + 1;
      }
    }
  }

  // Each branch leaves m_i past the construct or at the end. A comment is searched for "-->" only
  // after "<!--", so "<!-->" does not close itself. Other "<!" declarations and "<?" instructions
  // end at the first '>'.
  void Markup() {
    const qsizetype start = m_i;
    const char16_t next = start + 1 < m_n ? m_s[start + 1].unicode() : 0;
    if (next == u'!') {
      if (m_s.sliced(start).startsWith(u"<!--"))
        SkipPast(u"-->", start + 4);
      else
        SkipPast(u">", start + 2);
      return;
    }
    if (next == u'?') {
      SkipPast(u">", start + 2);
      return;
    }
    if (next == u'/') {
      m_i = start + 2;
      // "</" not followed by a letter (as in "</>") only skips to the next '>'. Attributes of an
      // end tag are skipped with it.
      if (m_i < m_n && IsAsciiAlpha(m_s[m_i].unicode())) EndTag(KindOf(TagName()));
      SkipPast(u">", m_i);
      return;
    }
    // Covers "< 2", "<>" and a '<' at the very end (next is 0). Only the '<' is consumed, so what
    // follows is read again as text.
    if (!IsAsciiAlpha(next)) {  // a lone '<' is text
      m_sink.Char(u'<');
      ++m_i;
      return;
    }
    // SkipAttributes leaves m_i past the '>' before StartTag acts. For "<p" at the end of input,
    // the Block it requests produces nothing because no text follows.
    m_i = start + 1;
    const std::string name = TagName();
    SkipAttributes();
    StartTag(KindOf(name), name);
  }

  void StartTag(TagKind kind, const std::string& name) {
    switch (kind) {
      case TagKind::Inline:
        return;
      case TagKind::Block:
        m_sink.Block();
        return;
      case TagKind::Cell:
        m_sink.Tab();
        return;
      case TagKind::LineBreak:
        m_sink.LineBreak();
        return;
      case TagKind::Pre:
        m_sink.Block();
        ++m_preDepth;
        return;
      // m_i is left on the "</" of the end tag, so the next pass of Run reads that end tag
      // normally. Markup inside, such as "'<p>no</p>'", is never parsed.
      case TagKind::RawText: {
        // Script and style text is not shown: jump to the matching end tag.
        const QString end = QStringLiteral("</") + QString::fromLatin1(name.data(), qsizetype(name.size()));
        m_i = Find(end, m_i);
        return;
      }
    }
  }

  // A closing cell asks only for a blank, which the next cell's tab outranks:
  // "<td>a</td><td>b</td>" gives "a\tb".
  void EndTag(TagKind kind) {
    switch (kind) {
      case TagKind::Block:
        m_sink.Block();
        return;
      case TagKind::Pre:
        m_sink.Block();
        // Clamped at zero, so a stray "</pre>" cannot make later text look preformatted.
        if (m_preDepth > 0) --m_preDepth;
        return;
      case TagKind::Cell:
        m_sink.Space();
        return;
      case TagKind::LineBreak:
        m_sink.LineBreak();
        return;  // "</br>" acts as <br>
      case TagKind::Inline:
      case TagKind::RawText:
        return;
    }
  }

  // Numeric references take decimal digits or "x" and hex digits, with an optional ';'. Named ones
  // need a ';' unless IsLegacyHtmlEntity accepts the name.
  void Reference() {
    const qsizetype start = m_i;
    qsizetype j = start + 1;
    if (j < m_n && m_s[j] == u'#') {
      ++j;
      const bool hex = j < m_n && (m_s[j] == u'x' || m_s[j] == u'X');
      if (hex) ++j;
      char32_t value = 0;
      const qsizetype digitsFrom = j;
      while (j < m_n) {
        const char16_t c = m_s[j].unicode();
        int d = -1;
        if (c >= u'0' && c <= u'9')
          d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
          d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
          d = c - u'A' + 10;
        if (d < 0) break;
        // Saturating at 0x110000 keeps 20-digit values from overflowing; NumericValue then turns
        // that value into U+FFFD.
        value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(d), 0x110000);
        ++j;
      }
      // "&#;" or "&#x" without digits: only the '&' is emitted, and scanning resumes at '#'.
      if (j == digitsFrom) return Literal();
      if (j < m_n && m_s[j] == u';') ++j;
      m_i = j;
      return Emit(NumericValue(value));
    }
    // The name is capped at 32 characters, so when Literal rereads it as text the extra work per
    // '&' stays bounded and the scan stays linear.
    std::string name;
    while (j < m_n && IsAsciiAlnum(m_s[j].unicode()) && name.size() < 32) name += char(m_s[j++].unicode());
    const bool semicolon = j < m_n && m_s[j] == u';';
    const char32_t cp = name.empty() ? 0 : LookUpHtmlEntity(name);
    // "&copy 2000" decodes as a legacy name without ';'; "&notanentity;" stays as written.
    if (cp == 0 || (!semicolon && !IsLegacyHtmlEntity(name))) return Literal();
    m_i = semicolon ? j + 1 : j;
    Emit(cp);
  }

  // Numeric references as browsers resolve them: the C1 range means Windows-1252,
  // nothing outside Unicode or in the surrogate range survives.
  static char32_t NumericValue(char32_t v) {
    if (v >= 0x80 && v < 0xA0) {
      const char byte = char(v);
      return DecodeCp1252(QByteArrayView(&byte, 1)).at(0).unicode();
    }
    if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0xFFFD;
    return v;
  }

  // Inside <pre>, a decoded BMP character goes to PreChar as is, so &#10; is a line end. Outside,
  // a decoded space character such as &nbsp; (U+00A0) collapses like a blank: "a&nbsp;b" gives "a
  // b".
  void Emit(char32_t cp) {
    if (m_preDepth > 0 && cp < 0x10000) {
      m_sink.PreChar(char16_t(cp), false);
    } else if (cp < 0x10000 && IsHtmlSpace(char16_t(cp))) {
      m_sink.Space();
    } else {
      m_sink.CodePoint(cp);
    }
  }

  void Literal() {
    m_sink.Char(u'&');
    ++m_i;
  }

  // A view only: the input must outlive the scanner, which HtmlToText guarantees by running it in
  // one expression.
  QStringView m_s;
  qsizetype m_n;
  qsizetype m_i = 0;
  // Counts open <pre> elements, so nested ones keep white space until the outermost closes.
  int m_preDepth = 0;
  TextSink m_sink;
};

// The charset label that follows "charset" in a lower-cased tag, or "".
QByteArray CharsetAfter(const QByteArray& tag, const char* key) {
  qsizetype at = tag.indexOf(key);
  if (at < 0) return {};
  at += qsizetype(qstrlen(key));
  while (at < tag.size() && (tag[at] == ' ' || tag[at] == '\t' || tag[at] == '\n' || tag[at] == '\r')) ++at;
  if (at >= tag.size() || tag[at] != '=') return {};
  ++at;
  while (at < tag.size() && (tag[at] == ' ' || tag[at] == '"' || tag[at] == '\'')) ++at;
  qsizetype end = at;
  while (end < tag.size() && (std::isalnum(uchar(tag[end])) || tag[end] == '-' || tag[end] == '_' ||
                              tag[end] == '.' || tag[end] == ':'))
    ++end;
  return tag.mid(at, end - at);
}

}  // namespace

QByteArray DeclaredHtmlCharset(QByteArrayView bytes) {
  // Lower-casing the whole head makes every returned label lower-case: "ISO-8859-2" comes back as
  // "iso-8859-2".
  const QByteArray head = bytes.first(qMin(bytes.size(), kHtmlCharsetScanBytes)).toByteArray().toLower();
  // An XML declaration counts only at the very start, and only its text before "?>".
  if (head.startsWith("<?xml")) {
    const qsizetype end = head.indexOf("?>");
    const QByteArray label = CharsetAfter(head.left(end < 0 ? head.size() : end), "encoding");
    if (!label.isEmpty()) return label;
  }
  // Each "<meta" is tried in order up to its '>' (or the end of the head), and the first one that
  // yields a label wins. Advancing by five characters ensures the loop ends.
  for (qsizetype at = head.indexOf("<meta"); at >= 0; at = head.indexOf("<meta", at + 5)) {
    const qsizetype end = head.indexOf('>', at);
    const QByteArray label = CharsetAfter(head.mid(at, end < 0 ? -1 : end - at), "charset");
    if (!label.isEmpty()) return label;
  }
  return {};
}

QString DecodeHtml(QByteArrayView bytes) {
  // A byte-order mark overrides any declared charset.
  if (DetectBom(bytes) != Bom::None) return DecodePlainText(bytes);
  const QByteArray label = DeclaredHtmlCharset(bytes);
  QString text;
  // A UTF-8 label, or one DecodeWithCharset rejects, is left to DecodePlainText, which decodes
  // invalid UTF-8 as Windows-1252.
  if (!label.isEmpty() && !(label.startsWith("utf-8") || label == "utf8") &&
      DecodeWithCharset(bytes, label, text))
    return text;
  return DecodePlainText(bytes);
}

QString HtmlToText(QStringView html) { return HtmlScanner(html).Run(); }

Result<QString> ReadHtmlFile(const QString& path, qint64 maxBytes) {
  Result<QByteArray> bytes = ReadTextBytes(path, maxBytes);
  // A failure from ReadTextBytes is passed on with its own status.
  if (!bytes) return bytes.status();
  return HtmlToText(DecodeHtml(*bytes));
}

}  // namespace tavik
