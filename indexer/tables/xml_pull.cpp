// The pull parser's tokenizer. The buffer holds the unread rest of the input
// plus at most one token; consumed bytes are dropped before each token, so
// memory is bounded by the token bound plus one read chunk.
#include "indexer/tables/xml_pull.h"

namespace tavik {

namespace {
// Bytes asked of the read function per Fill. Next also uses it as the count of consumed bytes at
// which it compacts the buffer.
constexpr qint64 kChunk = 64 * 1024;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Values a character reference may not stand for become U+FFFD: zero, anything past the Unicode
// range, and UTF-16 surrogates. So a bad reference such as "&#xD800;" still yields valid UTF-8,
// here EF BF BD.
void AppendUtf8(QByteArray* out, char32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  const char32_t one[1] = {cp};
  out->append(QString::fromUcs4(one, 1).toUtf8());
}
}  // namespace

// Splits at the last colon, so "a:b:c" gives "c". The result is a view into `name`, so those bytes
// must outlive it.
QByteArrayView LocalPart(QByteArrayView name) {
  const qsizetype colon = name.lastIndexOf(':');
  return colon < 0 ? name : name.sliced(colon + 1);
}

XmlPullReader::XmlPullReader(ReadFn read, ErrorFn errorText, int maxDepth, qsizetype maxToken)
    : m_read(std::move(read)),
      m_errorText(std::move(errorText)),
      m_maxDepth(maxDepth),
      m_maxToken(maxToken) {}

// The buffer grows by a full chunk before reading and shrinks back to what arrived. A zero read
// sets m_eof, so read is never called again. A failed read leaves the buffer as it was and records
// the read function's reason.
bool XmlPullReader::Fill() {
  if (m_eof || m_failed) return false;
  const qsizetype old = m_buf.size();
  m_buf.resize(old + kChunk);
  const qint64 n = m_read(m_buf.data() + old, kChunk);
  if (n < 0) {
    m_buf.resize(old);
    Fail(m_errorText ? m_errorText() : QStringLiteral("read failed"));
    return false;
  }
  m_buf.resize(old + n);
  if (n == 0) m_eof = true;
  return n > 0;
}

// Only the first reason is kept. Callers may pass m_error back in, and later Next calls return
// Error at once.
XmlPullReader::Event XmlPullReader::Fail(const QString& why) {
  if (!m_failed) m_error = why;
  m_failed = true;
  return Event::Error;
}

qsizetype XmlPullReader::Find(QByteArrayView needle, qsizetype from) {
  qsizetype searchFrom = from;
  for (;;) {
    const qsizetype i = QByteArrayView(m_buf).indexOf(needle, searchFrom);
    if (i >= 0) return i;
    // Only unread bytes count against the bound, so a long run of consumed input never trips it.
    if (m_buf.size() - m_pos > m_maxToken) {
      Fail(QStringLiteral("an XML token is longer than %1 bytes").arg(m_maxToken));
      return -1;
    }
    // Resumes the search needle.size()-1 bytes before the old end, so a needle split across reads
    // is still found. Example: "-" at the end, then "->" arriving. It never resumes before `from`.
    searchFrom = qMax(from, m_buf.size() - needle.size() + 1);
    if (!Fill()) return -1;
  }
}

// Rescans the raw attribute text on each call. The first attribute whose local part matches wins,
// so asking for "id" in r:id="rId7" id="plain" gives rId7.
std::optional<QByteArray> XmlPullReader::Attribute(QByteArrayView localName) const {
  const QByteArrayView a(m_attributes);
  qsizetype i = 0;
  while (i < a.size()) {
    while (i < a.size() && IsSpace(a[i])) ++i;
    const qsizetype nameStart = i;
    while (i < a.size() && a[i] != '=' && !IsSpace(a[i])) ++i;
    const QByteArrayView name = a.sliced(nameStart, i - nameStart);
    while (i < a.size() && (IsSpace(a[i]) || a[i] == '=')) ++i;
    // A value not in quotes ends the scan, so later attributes are not found.
    if (i >= a.size() || (a[i] != '"' && a[i] != '\'')) break;
    const char quote = a[i++];
    const qsizetype valueStart = i;
    while (i < a.size() && a[i] != quote) ++i;
    const QByteArrayView value = a.sliced(valueStart, i - valueStart);
    // Steps past the closing quote. With an unterminated quote, the rest of the text was taken as
    // the value.
    ++i;
    if (!name.isEmpty() && LocalPart(name) == localName) return Decode(value);
  }
  return std::nullopt;
}

// Replaces only the five predefined names and numeric references. Anything else is copied with its
// '&', so "&e;" stays "&e;". Input without '&' is returned without decoding.
QByteArray XmlPullReader::Decode(QByteArrayView raw) {
  if (!raw.contains('&')) return raw.toByteArray();
  QByteArray out;
  out.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out.append(raw[i]);
      continue;
    }
    const qsizetype semi = raw.indexOf(';', i);
    // A ';' more than 12 bytes away is not taken as the end of a reference, so a stray '&' cannot
    // swallow distant text.
    if (semi < 0 || semi - i > 12) {
      out.append('&');
      continue;
    }
    const QByteArrayView ent = raw.sliced(i + 1, semi - i - 1);
    if (ent == "lt")
      out.append('<');
    else if (ent == "gt")
      out.append('>');
    else if (ent == "amp")
      out.append('&');
    else if (ent == "quot")
      out.append('"');
    else if (ent == "apos")
      out.append('\'');
    else if (ent.startsWith('#')) {
      bool ok = false;
      // "#x4E2D" parses in base 16 to 0x4E2D, and "#233" in base 10 to 233 (é). Non-digits fail
      // the parse, and the text is kept as written.
      const uint cp = ent.startsWith("#x") || ent.startsWith("#X") ? ent.sliced(2).toUInt(&ok, 16)
                                                                   : ent.sliced(1).toUInt(&ok, 10);
      if (!ok) {
        out.append('&');
        continue;
      }
      AppendUtf8(&out, cp);
    } else {
      out.append('&');
      continue;
    }
    // Leaves i on the ';', so the loop's ++i moves past the reference.
    i = semi;
  }
  return out;
}

// `close` is the index of the '>'. The name ends at the first whitespace, and the rest is kept raw
// for Attribute.
XmlPullReader::Event XmlPullReader::StartTag(qsizetype close) {
  // Tag body between '<' and '>': name, attributes, optional '/'.
  QByteArrayView body = QByteArrayView(m_buf).sliced(m_pos + 1, close - m_pos - 1);
  m_pos = close + 1;
  bool selfClosing = false;
  if (body.endsWith('/')) {
    selfClosing = true;
    body.chop(1);
  }
  qsizetype n = 0;
  while (n < body.size() && !IsSpace(body[n])) ++n;
  m_name = body.first(n).toByteArray();
  // m_localName views m_name, so it must be set after m_name is assigned.
  m_localName = LocalPart(m_name);
  m_attributes = body.sliced(n).toByteArray();
  if (m_name.isEmpty()) return Fail(QStringLiteral("an element without a name"));
  // Depth counts the element being started, so with maxDepth 9 the tenth nested start fails.
  if (++m_depth > m_maxDepth) return Fail(QStringLiteral("XML nested deeper than %1 levels").arg(m_maxDepth));
  // A self-closing tag gives StartElement now and EndElement on the next call, without reading
  // input.
  m_pendingEnd = selfClosing;
  return Event::StartElement;
}

XmlPullReader::Event XmlPullReader::Next() {
  if (m_failed) return Event::Error;
  if (m_pendingEnd) {
    m_pendingEnd = false;
    --m_depth;
    return Event::EndElement;
  }
  for (;;) {
    // Drop consumed input now and then; doing it per token would copy the
    // whole buffer for every small token.
    if (m_pos >= kChunk || m_pos == m_buf.size()) {
      m_buf.remove(0, m_pos);
      m_pos = 0;
    }
    if (m_pos == m_buf.size() && !Fill()) return m_failed ? Event::Error : Event::End;
    // Text runs to the next '<', or to the end of input. Find reads until then, so a Text event is
    // never split across reads, and an overlong text fails on the token bound.
    if (m_buf[m_pos] != '<') {
      qsizetype lt = Find("<", m_pos);
      if (lt < 0) {
        if (m_failed) return Event::Error;
        lt = m_buf.size();  // text up to the end of input
      }
      m_text = Decode(QByteArrayView(m_buf).sliced(m_pos, lt - m_pos));
      m_pos = lt;
      return Event::Text;
    }
    // Makes up to nine bytes available, the length of "<![CDATA[", so the prefix tests below see
    // the whole construct even after one-byte reads. It stops early at the end of input.
    while (m_buf.size() - m_pos < 9 && Fill()) {
    }
    if (m_failed) return Event::Error;
    const QByteArrayView head = QByteArrayView(m_buf).sliced(m_pos, qMin<qsizetype>(9, m_buf.size() - m_pos));
    if (head.startsWith("<?")) {
      const qsizetype e = Find("?>", m_pos + 2);
      // Fail keeps a read failure's reason ahead of "unterminated".
      if (e < 0) return Fail(m_failed ? m_error : QStringLiteral("unterminated processing instruction"));
      m_pos = e + 2;
      continue;
    }
    if (head.startsWith("<!--")) {
      const qsizetype e = Find("-->", m_pos + 4);
      if (e < 0) return Fail(m_failed ? m_error : QStringLiteral("unterminated comment"));
      m_pos = e + 3;
      continue;
    }
    if (head.startsWith("<![CDATA[")) {
      const qsizetype e = Find("]]>", m_pos + 9);
      if (e < 0) return Fail(m_failed ? m_error : QStringLiteral("unterminated CDATA section"));
      // CDATA content is returned raw, with no entity decoding.
      m_text = m_buf.sliced(m_pos + 9, e - m_pos - 9);
      m_pos = e + 3;
      return Event::Text;
    }
    // Tags and declarations end at a '>' outside quotes (and, for a DOCTYPE,
    // outside its internal subset).
    const bool declaration = head.startsWith("<!");
    const bool endTag = head.startsWith("</");
    qsizetype i = m_pos + 1;
    char quote = 0;
    int bracket = 0;
    // Looks for the '>' that ends the tag. A '>' inside quotes does not count, so <t a='q"uote>d'>
    // keeps its whole value. Brackets count only in declarations, so a DOCTYPE's internal subset
    // is skipped whole. i is an index, so it stays valid when Fill reallocates.
    for (;; ++i) {
      if (i >= m_buf.size()) {
        if (m_buf.size() - m_pos > m_maxToken)
          return Fail(QStringLiteral("an XML token is longer than %1 bytes").arg(m_maxToken));
        if (!Fill()) return Fail(m_failed ? m_error : QStringLiteral("unterminated tag"));
      }
      const char c = m_buf[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (declaration && c == '[') {
        ++bracket;
      } else if (declaration && c == ']' && bracket > 0) {
        --bracket;
      } else if (c == '>' && bracket == 0) {
        break;
      }
    }
    if (declaration) {
      m_pos = i + 1;
      continue;
    }
    if (endTag) {
      // The end tag's name is not compared with its start tag; only the depth is checked.
      m_name = QByteArrayView(m_buf).sliced(m_pos + 2, i - m_pos - 2).trimmed().toByteArray();
      m_localName = LocalPart(m_name);
      m_pos = i + 1;
      if (m_depth == 0) return Fail(QStringLiteral("an end tag without its start"));
      --m_depth;
      return Event::EndElement;
    }
    return StartTag(i);
  }
}

}  // namespace tavik
