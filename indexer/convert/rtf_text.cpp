// RTF reader: tokens are read in one forward pass; each '{' pushes a copy of the
// group state (destination, \uc count, font code page) and '}' pops it, so a
// destination that is skipped ends exactly with its group. Escaped bytes are
// gathered and decoded together, since a double-byte code page splits one
// character over two \'hh escapes.
#include "indexer/convert/rtf_text.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "indexer/convert/conversion_limits.h"
#include "indexer/convert/text_decoding.h"

namespace tavik {
namespace {

// Windows code page of an RTF \fcharset value; 0 means the document's \ansicpg.
int CodePageOfCharset(int charset) {
  // Charsets not listed give 0, which FontCodePage passes on unchanged, so Byte falls back to
  // DefaultCodePage for that font's escaped bytes.
  switch (charset) {
    case 0:
      return 1252;
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 254:
      return 437;
    case 255:
      return 850;
    default:
      return 0;
  }
}

// Destinations whose content is not part of the document's text.
bool IsSkippedDestination(std::string_view w) {
  // Matched by the exact control word. Once a group is marked Skip, its nested groups copy that
  // state, so everything up to the group's own closing brace is dropped.
  static constexpr std::string_view kSkipped[] = {"aftnsep",      "aftnsepc",
                                                  "annotation",   "atnauthor",
                                                  "atnid",        "author",
                                                  "bkmkend",      "bkmkstart",
                                                  "blipuid",      "colorschememapping",
                                                  "colortbl",     "comment",
                                                  "creatim",      "datastore",
                                                  "docvar",       "doccomm",
                                                  "falt",         "fldinst",
                                                  "filetbl",      "fontemb",
                                                  "fontfile",     "ftnsep",
                                                  "ftnsepc",      "generator",
                                                  "info",         "keywords",
                                                  "latentstyles", "listoverridetable",
                                                  "listtable",    "mmathPr",
                                                  "nonshppict",   "objdata",
                                                  "objclass",     "operator",
                                                  "panose",       "pgdsctbl",
                                                  "pict",         "picprop",
                                                  "pn",           "printim",
                                                  "private",      "revtbl",
                                                  "revtim",       "rsidtbl",
                                                  "rxe",          "shpinst",
                                                  "sn",           "sp",
                                                  "stylesheet",   "subject",
                                                  "sv",           "tc",
                                                  "template",     "themedata",
                                                  "title",        "txe",
                                                  "userprops",    "xe",
                                                  "xmlnstbl"};
  for (std::string_view s : kSkipped)
    if (w == s) return true;
  return false;
}

// Returns 0 for words that show nothing; Word uses that 0 as false and ignores the word.
char16_t SpecialCharacter(std::string_view w) {
  struct Special {
    std::string_view word;
    char16_t ch;
  };
  static constexpr Special kSpecials[] = {
      {"par", u'\n'},      {"line", u'\n'},     {"sect", u'\n'},       {"page", u'\n'},
      {"row", u'\n'},      {"nestrow", u'\n'},  {"tab", u'\t'},        {"cell", u'\t'},
      {"nestcell", u'\t'}, {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},
      {"lquote", 0x2018},  {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
      {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005},   {"zwj", 0x200D},
      {"zwnj", 0x200C},    {"ltrmark", 0x200E}, {"rtlmark", 0x200F}};
  for (const Special& s : kSpecials)
    if (w == s.word) return s.ch;
  return 0;
}

class RtfReader {
 public:
  RtfReader(QByteArrayView rtf, const QString& name) : m_s(rtf), m_name(name) {}

  Result<QString> Run() {
    qsizetype start = 0;
    // A leading UTF-8 byte order mark and blanks are stepped over, so only "{\rtf" decides whether
    // the bytes are RTF.
    if (DetectBom(m_s) == Bom::Utf8) start = 3;
    while (start < m_s.size() && (m_s[start] == ' ' || m_s[start] == '\r' || m_s[start] == '\n')) ++start;
    if (!m_s.sliced(start).startsWith("{\\rtf"))
      return Status::Error(ErrorKind::Corrupt, m_name + QStringLiteral(": not an RTF document"));
    m_i = start;
    while (m_i < m_s.size()) {
      const char c = m_s[m_i];
      if (c == '{') {
        ++m_i;
        if (!OpenGroup())
          return Status::Error(
              ErrorKind::Corrupt,
              m_name + QStringLiteral(": RTF groups nested deeper than %1").arg(kMaxRtfDepth));
      } else if (c == '}') {
        ++m_i;
        CloseGroup();
        // Stopping here ignores whatever follows the outermost group; for example "{\rtf1 done}
        // trailing {junk" gives "done".
        if (m_stack.empty()) break;  // the document's group is closed; what follows is not RTF
      } else if (c == '\\') {
        ++m_i;
        Control();
      } else if (c == '\r' || c == '\n') {
        // Raw line ends in the source are not text: "a\r\nb" reads as "ab". Only control words
        // such as \par, or a backslash before the line end, make a line break.
        ++m_i;
      } else {
        ++m_i;
        Text(uchar(c));
      }
    }
    if (!m_stack.empty())
      return Status::Error(
          ErrorKind::Corrupt,
          m_name + QStringLiteral(": RTF truncated, %1 groups left open").arg(m_stack.size()));
    // Decodes any escaped bytes still waiting, so the text ends complete.
    Flush();
    return std::move(m_out);
  }

 private:
  // Text collects characters, FontTable routes \f, \fcharset and \cpg into m_fonts, and Skip drops
  // everything.
  enum class Dest { Text, FontTable, Skip };
  struct Group {
    Dest dest = Dest::Text;
    int uc = 1;
    int codePage = 0;  // 0: the document's code page
  };

  Group& Top() { return m_stack.back(); }

  bool OpenGroup() {
    // Bytes gathered under the outer group are decoded first, in its code page. The fallback count
    // is reset, so a pending skip never crosses a group boundary.
    Flush();
    m_ucSkip = 0;
    if (m_stack.size() >= size_t(kMaxRtfDepth)) return false;
    // A new group inherits the enclosing group's state; the document's own group starts from the
    // defaults.
    m_stack.push_back(m_stack.empty() ? Group{} : Top());
    return true;
  }

  void CloseGroup() {
    Flush();
    m_ucSkip = 0;
    if (!m_stack.empty()) m_stack.pop_back();
  }

  void Control() {
    // A backslash at the very end of the input adds nothing.
    if (m_i >= m_s.size()) return;
    const char c = m_s[m_i];
    if (IsLetter(c)) return ControlWord();
    ++m_i;
    // A pending fallback character is used up by one control symbol. \' is exempt because Byte
    // consumes the skip itself, and \* is exempt because it is a marker, not a character.
    if (c != '\'' && c != '*' && m_ucSkip > 0) {  // a control symbol is one fallback character
      --m_ucSkip;
      return;
    }
    switch (c) {
      case '\'': {
        int byte = 0;
        // Reads at most two hex digits and stops at the first non-hex character. A missing digit
        // leaves the value read so far, which is 0 when none was read.
        for (int k = 0; k < 2 && m_i < m_s.size(); ++k) {
          const int d = HexDigit(m_s[m_i]);
          if (d < 0) break;
          byte = byte * 16 + d;
          ++m_i;
        }
        return Byte(uchar(byte));
      }
      case '*':
        if (!m_stack.empty()) Top().dest = Dest::Skip;  // an ignorable destination we do not read
        return;
      case '{':
      case '}':
      case '\\':
        return Char(char16_t(c));
      case '~':
        return Char(u' ');
      case '_':
        return Char(u'-');
      case '\r':
      case '\n':
        // A backslash directly before a line end is a paragraph break: "b\\\r\nc" gives "b\nc".
        return Char(u'\n');
      default:  // \- (optional hyphen), \: and \| show nothing
        return;
    }
  }

  void ControlWord() {
    const qsizetype from = m_i;
    while (m_i < m_s.size() && IsLetter(m_s[m_i]) && m_i - from < 32) ++m_i;
    const std::string_view word(m_s.data() + from, size_t(m_i - from));
    bool hasParam = false;
    bool negative = false;
    long long param = 0;
    if (m_i < m_s.size() && m_s[m_i] == '-') {
      negative = true;
      ++m_i;
    }
    for (int digits = 0; m_i < m_s.size() && m_s[m_i] >= '0' && m_s[m_i] <= '9'; ++m_i, ++digits)
      if (digits < 10) {
        param = param * 10 + (m_s[m_i] - '0');
        hasParam = true;
      }
    if (negative) param = -param;
    // One space after a control word is its delimiter, not text.
    if (m_i < m_s.size() && m_s[m_i] == ' ') ++m_i;
    Word(word, hasParam, int(qBound<long long>(-2147483647LL, param, 2147483647LL)));
  }

  void Word(std::string_view w, bool hasParam, int param) {
    if (m_stack.empty()) return;
    if (w == "bin") {  // raw binary data of the stated length: never text
      Flush();
      // Jumps over the stated number of bytes, clamped to what is left of the input. A huge length
      // swallows the closing braces, so Run then reports the document as truncated.
      m_i += std::clamp<qsizetype>(hasParam ? param : 0, 0, m_s.size() - m_i);
      return;
    }
    if (w == "u") return Unicode(param);
    // Any other control word while fallback characters remain counts as one of them and has no
    // effect.
    if (m_ucSkip > 0) {
      --m_ucSkip;
      return;
    }
    Group& g = Top();
    // \fonttbl and the skipped destinations are tested before the font table routing. Inside the
    // table, nested font groups inherit FontTable, and their font names are dropped because they
    // are not Text.
    if (w == "fonttbl") {
      g.dest = Dest::FontTable;
    } else if (IsSkippedDestination(w)) {
      g.dest = Dest::Skip;
    } else if (g.dest == Dest::FontTable) {
      FontTableWord(w, param);
    } else if (w == "uc") {
      g.uc = qBound(0, param, 10);
    } else if (w == "ansicpg") {
      if (hasParam && param > 0) m_ansiCodePage = param;
    } else if (w == "mac") {
      m_ansiCodePage = 10000;
    } else if (w == "pc") {
      m_ansiCodePage = 437;
    } else if (w == "pca") {
      m_ansiCodePage = 850;
    } else if (w == "deff") {
      m_defaultFont = param;
    } else if (w == "f") {
      // Pending bytes are decoded in the old font's code page before the new font takes effect.
      Flush();
      g.codePage = FontCodePage(param);
    } else if (w == "plain") {
      Flush();
      // \plain returns to the code page of the \deff font.
      g.codePage = FontCodePage(m_defaultFont);
    } else if (const char16_t ch = SpecialCharacter(w)) {
      Char(ch);
    }
  }

  void FontTableWord(std::string_view w, int param) {
    if (w == "f") {
      m_definingFont = param;
    } else if (w == "fcharset") {
      // Indexing creates the font's entry on first use, so \fcharset and \cpg may arrive in either
      // order.
      m_fonts[m_definingFont].charsetCodePage = CodePageOfCharset(param);
    } else if (w == "cpg") {
      m_fonts[m_definingFont].cpg = param;
    }
  }

  int FontCodePage(int font) const {
    const auto it = m_fonts.find(font);
    if (it == m_fonts.end()) return 0;
    // An explicit \cpg wins over the code page derived from \fcharset.
    return it->second.cpg > 0 ? it->second.cpg : it->second.charsetCodePage;
  }

  void Unicode(int value) {
    if (m_stack.empty() || Top().dest != Dest::Text) return;
    if (value < 0) value += 65536;
    Char(char16_t(value & 0xFFFF));
    m_ucSkip = Top().uc;
  }

  void Text(uchar c) {
    // A plain character also serves as a fallback. Bytes of 0x80 or more go through the code page
    // like \'hh escapes.
    if (m_ucSkip > 0) {
      --m_ucSkip;
      return;
    }
    if (c >= 0x80) return Byte(c);
    Char(char16_t(c));
  }

  void Byte(uchar b) {
    if (m_ucSkip > 0) {
      --m_ucSkip;
      return;
    }
    if (m_stack.empty() || Top().dest != Dest::Text) return;
    const int cp = Top().codePage > 0 ? Top().codePage : DefaultCodePage();
    // Bytes pile up under one code page and decode together. This lets a double-byte pair such as
    // \'83\'5d under code page 932 become one character.
    if (cp != m_pendingCodePage) Flush();
    m_pendingCodePage = cp;
    m_pending += char(b);
  }

  void Char(char16_t c) {
    if (m_stack.empty() || Top().dest != Dest::Text) return;
    Flush();
    // Characters past kMaxDocumentChars are dropped, but reading goes on so broken structure is
    // still reported.
    if (m_out.size() < kMaxDocumentChars) m_out += QChar(c);
  }

  int DefaultCodePage() const {
    const int font = FontCodePage(m_defaultFont);
    // The \deff font's code page, else \ansicpg, which is 1252 until a \ansicpg, \mac, \pc or \pca
    // control word changes it.
    return font > 0 ? font : m_ansiCodePage;
  }

  void Flush() {
    if (m_pending.isEmpty()) return;
    auto it = m_decoders.find(m_pendingCodePage);
    // One decoder per code page is built on first use and kept for the rest of the document.
    if (it == m_decoders.end())
      it = m_decoders.emplace(m_pendingCodePage, CodePageDecoder(m_pendingCodePage)).first;
    // The whole pending run is appended while the text is below the cap, so the text can pass
    // kMaxDocumentChars by up to one run.
    if (m_out.size() < kMaxDocumentChars) m_out += it->second.Decode(m_pending);
    m_pending.clear();
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  struct Font {
    int charsetCodePage = 0;
    int cpg = 0;
  };

  QByteArrayView m_s;
  const QString& m_name;
  qsizetype m_i = 0;
  std::vector<Group> m_stack;
  std::map<int, Font> m_fonts;
  std::map<int, CodePageDecoder> m_decoders;
  // Number of the font whose \fcharset or \cpg come next in the font table.
  int m_definingFont = 0;
  int m_defaultFont = 0;
  int m_ansiCodePage = 1252;
  int m_ucSkip = 0;
  // Escaped bytes not yet decoded, all in m_pendingCodePage.
  QByteArray m_pending;
  int m_pendingCodePage = 0;
  QString m_out;
};

}  // namespace

// The reader keeps views of `rtf` and `name`; both live until Run returns because the reader is a
// temporary of this expression.
Result<QString> RtfToText(QByteArrayView rtf, const QString& name) { return RtfReader(rtf, name).Run(); }

}  // namespace tavik
