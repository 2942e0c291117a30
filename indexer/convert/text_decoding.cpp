// Decoding rules for file text; see text_decoding.h. Windows-1252 is tabled here so
// the common case needs no converter; other code pages go through QStringDecoder.
#include "indexer/convert/text_decoding.h"

#include <QStringDecoder>
#include <cstring>

namespace tavik {
namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only bytes 0x80..0x9F are looked up in the table; every other byte maps to the code point of the
// same value.
char16_t Cp1252Char(unsigned char c) { return (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : char16_t(c); }

// Compared exactly, so the caller must trim and lower-case the label first. All these labels,
// including the ASCII ones, are decoded as Windows-1252.
bool IsLatin1Label(const QByteArray& l) {
  static const char* const kLabels[] = {"iso-8859-1",  "iso8859-1", "iso_8859-1",     "latin1",
                                        "l1",          "us-ascii",  "ascii",          "windows-1252",
                                        "cp1252",      "x-cp1252",  "ansi_x3.4-1968", "iso-ir-100",
                                        "csisolatin1", "cp819",     "ibm819",         "iso_8859-1:1987"};
  for (const char* k : kLabels)
    if (l == k) return true;
  return false;
}

// For these code pages CodePageDecoder builds a 256-entry table; any other known code page keeps a
// stateful decoder.
bool IsSingleByteCodePage(int cp) {
  return (cp >= 1250 && cp <= 1258) || cp == 874 || (cp >= 437 && cp <= 869) ||
         (cp >= 10000 && cp <= 10082) || cp == 20866 || cp == 21866 || (cp >= 28591 && cp <= 28605);
}

}  // namespace

Bom DetectBom(QByteArrayView b) {
  // The UTF-8 mark is tested first. Bytes FF FE are read as UTF-16 little-endian whatever follows
  // them.
  if (b.size() >= 3 && uchar(b[0]) == 0xEF && uchar(b[1]) == 0xBB && uchar(b[2]) == 0xBF) return Bom::Utf8;
  if (b.size() >= 2 && uchar(b[0]) == 0xFF && uchar(b[1]) == 0xFE) return Bom::Utf16Le;
  if (b.size() >= 2 && uchar(b[0]) == 0xFE && uchar(b[1]) == 0xFF) return Bom::Utf16Be;
  return Bom::None;
}

int BomLength(Bom bom) {
  switch (bom) {
    case Bom::Utf8:
      return 3;
    case Bom::Utf16Le:
    case Bom::Utf16Be:
      return 2;
    case Bom::None:
      break;
  }
  return 0;
}

bool IsValidUtf8(QByteArrayView bytes, bool allowCutTail) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    // ASCII runs dominate real text: test eight bytes at a time.
    while (i + 8 <= n) {
      quint64 w;
      std::memcpy(&w, p + i, 8);
      // Any byte with its high bit set ends the fast path, and that byte is then examined alone.
      if (w & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    const unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len = 0;
    unsigned lo = 0x80, hi = 0xBF;
    // Lead bytes 0x80..0xC1 and 0xF5..0xFF are never valid: C0 and C1 could only start overlong
    // forms.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // overlong
      if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;  // overlong
      if (c == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
      return false;
    }
    for (int k = 1; k < len; ++k) {
      // A sequence running past the end is accepted only when allowCutTail is set, for buffers cut
      // mid-character.
      if (i + k >= n) return allowCutTail;
      const unsigned d = p[i + k];
      // Only the second byte has a narrowed range, for example 0xA0..0xBF after E0 and 0x80..0x8F
      // after F4; the later bytes are plain continuation bytes.
      if (k == 1 ? (d < lo || d > hi) : (d < 0x80 || d > 0xBF)) return false;
    }
    i += len;
  }
  return true;
}

qsizetype Utf8CutTailLength(QByteArrayView b) {
  const qsizetype n = b.size();
  // Walks back over at most three continuation bytes to the lead. For a buffer ending in E2 82,
  // the lead E2 needs 3 bytes but only 2 are present, so 2 is returned; a complete or ASCII end
  // gives 0.
  for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
    const uchar c = uchar(b[n - back]);
    if ((c & 0xC0) == 0x80) continue;
    const int need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return need > back ? back : 0;
  }
  return 0;
}

QString DecodeCp1252(QByteArrayView bytes) {
  // One UTF-16 unit per byte, so the size is known in advance and each unit is written in place.
  QString out(bytes.size(), Qt::Uninitialized);
  char16_t* d = reinterpret_cast<char16_t*>(out.data());
  for (qsizetype i = 0; i < bytes.size(); ++i) d[i] = Cp1252Char(uchar(bytes[i]));
  return out;
}

QString DecodePlainText(QByteArrayView bytes) {
  const Bom bom = DetectBom(bytes);
  const QByteArrayView body = bytes.sliced(BomLength(bom));
  switch (bom) {
    case Bom::Utf8:
      return QString::fromUtf8(body);
    case Bom::Utf16Le:
      return QStringDecoder(QStringConverter::Utf16LE).decode(body);
    case Bom::Utf16Be:
      return QStringDecoder(QStringConverter::Utf16BE).decode(body);
    case Bom::None:
      break;
  }
  // Without a byte order mark, valid UTF-8 wins; anything else is read as Windows-1252, which
  // never fails.
  return IsValidUtf8(body) ? QString::fromUtf8(body) : DecodeCp1252(body);
}

bool LooksBinary(QByteArrayView head) {
  const Bom bom = DetectBom(head);
  // UTF-16 text with a mark is full of zero bytes, so it is exempt from the tests below.
  if (bom == Bom::Utf16Le || bom == Bom::Utf16Be) return false;
  qsizetype suspicious = 0;
  for (char ch : head) {
    const uchar c = uchar(ch);
    if (c == 0) return true;
    // Tab, line ends, form feed, backspace, escape (terminal colours) and the old
    // end-of-file mark all occur in real text files.
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x08 &&
         c != 0x1A && c != 0x1B) ||
        c == 0x7F)
      ++suspicious;
  }
  // Binary when more than a tenth of the bytes are suspicious. In a 100-byte head, 11 such bytes
  // give 110 > 100 and make it binary, while 10 do not. An empty head is never binary.
  return suspicious * 10 > head.size();
}

bool DecodeWithCharset(QByteArrayView bytes, QByteArrayView label, QString& out) {
  const QByteArray l = label.toByteArray().trimmed().toLower();
  // An empty label decodes nothing and leaves `out` untouched.
  if (l.isEmpty()) return false;
  if (IsLatin1Label(l)) {
    out = DecodeCp1252(bytes);
    return true;
  }
  // A page cannot declare itself UTF-16 in a byte-oriented meta tag; browsers read
  // such a declaration as UTF-8.
  if (l == "utf-8" || l == "utf8" || l.startsWith("utf-16") || l == "unicode-1-1-utf-8") {
    out = QString::fromUtf8(bytes);
    return true;
  }
  // Other labels are passed to Qt by name. When Qt knows none, false is returned and `out` stays
  // as it was.
  QStringDecoder decoder(l.constData());
  if (!decoder.isValid()) return false;
  out = decoder.decode(bytes);
  return true;
}

QByteArray CharsetOfCodePage(int cp) {
  if ((cp >= 1250 && cp <= 1258) || cp == 874) return "windows-" + QByteArray::number(cp);
  if (cp >= 437 && cp <= 869) return "IBM" + QByteArray::number(cp);
  // Code pages 28591..28605 give ISO-8859-1..ISO-8859-15 by subtracting 28590.
  if (cp >= 28591 && cp <= 28605) return "ISO-8859-" + QByteArray::number(cp - 28590);
  switch (cp) {
    case 932:
      return "cp932";
    case 936:
      return "GBK";
    case 949:
      return "windows-949";
    case 950:
      return "Big5";
    case 10000:
      return "macintosh";
    case 10006:
      return "x-mac-greek";
    case 10007:
      return "x-mac-cyrillic";
    case 10029:
      return "x-mac-centraleurroman";
    case 20866:
      return "KOI8-R";
    case 21866:
      return "KOI8-U";
    case 65001:
      return "UTF-8";
    default:
      // An empty name means CodePageDecoder has no converter and keeps its Windows-1252 table.
      return {};
  }
}

struct CodePageDecoder::MultiByte {
  QStringDecoder decoder;
};

CodePageDecoder::CodePageDecoder(int codePage) : m_codePage(codePage) {
  // The table starts as Windows-1252, so a code page without a converter decodes as 1252 and
  // m_known stays false.
  for (int b = 0; b < 256; ++b) m_table[b] = Cp1252Char(uchar(b));
  if (codePage == 1252) {
    m_known = true;
    return;
  }
  const QByteArray label = CharsetOfCodePage(codePage);
  if (label.isEmpty()) return;
  QStringDecoder decoder(label.constData());
  if (!decoder.isValid()) return;
  m_known = true;
  if (IsSingleByteCodePage(codePage)) {
    for (int b = 0; b < 256; ++b) {
      const char byte = char(b);
      const QString one = decoder.decode(QByteArrayView(&byte, 1));
      // The state is reset after each byte so that no byte affects how the next is read. A byte
      // that does not give exactly one UTF-16 unit becomes U+FFFD.
      decoder.resetState();
      m_table[b] = one.size() == 1 ? one.at(0).unicode() : u'\uFFFD';
    }
    return;
  }
  m_singleByte = false;
  m_multi = std::make_unique<MultiByte>(MultiByte{std::move(decoder)});
}

CodePageDecoder::~CodePageDecoder() = default;
CodePageDecoder::CodePageDecoder(CodePageDecoder&&) noexcept = default;
CodePageDecoder& CodePageDecoder::operator=(CodePageDecoder&&) noexcept = default;

QString CodePageDecoder::Decode(QByteArrayView bytes) const {
  if (!m_singleByte) {
    // Resetting before and after makes every call independent: a lead byte left at the end is not
    // carried into the next call. This is why RtfReader gathers both bytes of a pair before
    // decoding.
    m_multi->decoder.resetState();
    QString out = m_multi->decoder.decode(bytes);
    m_multi->decoder.resetState();
    return out;
  }
  QString out(bytes.size(), Qt::Uninitialized);
  char16_t* d = reinterpret_cast<char16_t*>(out.data());
  for (qsizetype i = 0; i < bytes.size(); ++i) d[i] = m_table[uchar(bytes[i])];
  return out;
}

// CR, LF and CRLF each end a line. "a\n\nb" gives "a", "" and "b". A final line end adds no empty
// last line, and empty text gives an empty list.
QStringList SplitLines(QStringView text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines << text.sliced(start, i - start).toString();
    if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) lines << text.sliced(start).toString();
  return lines;
}

QString NormalizeLineEnds(QStringView text) {
  QString out;
  out.reserve(text.size());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      out += u'\n';
      // A CRLF pair becomes one LF; a lone CR also becomes LF.
      if (i + 1 < n && text[i + 1] == u'\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tavik
