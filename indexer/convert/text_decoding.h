// Text decoding shared by every reader of file text (conversion, indexing, phrase
// testing, keyword finding): which bytes mean which characters and where lines end.
// The rule for a file of unknown encoding: a byte-order mark decides; otherwise
// bytes that are valid UTF-8 are UTF-8, and anything else is Windows-1252, which
// gives a character for every byte. Inside the program all text is UTF-16/UTF-8.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <memory>

namespace tavik {

enum class Bom { None, Utf8, Utf16Le, Utf16Be };

// The byte-order mark at the start of bytes, and its length in bytes (0 for None).
Bom DetectBom(QByteArrayView bytes);
int BomLength(Bom bom);

// True when bytes hold only well-formed UTF-8 (no overlongs, surrogates or values
// past U+10FFFF). With allowCutTail an incomplete sequence in the last three bytes
// still counts as valid (the bytes are a prefix of a longer text).
bool IsValidUtf8(QByteArrayView bytes, bool allowCutTail = false);

// How many bytes at the end of bytes begin a UTF-8 sequence that they cut short
// (0 to 3): what a reader of a block must keep for the next block.
qsizetype Utf8CutTailLength(QByteArrayView bytes);

// Windows-1252. The five bytes that code page leaves unassigned (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become the C1 controls of the same value, so no byte is lost.
QString DecodeCp1252(QByteArrayView bytes);

// The plain-text rule above for a whole text (a BOM is dropped). Never fails.
QString DecodePlainText(QByteArrayView bytes);

// A guess from the head of a file whether it holds binary data rather than text:
// a NUL byte (outside UTF-16 with a BOM) or many control bytes. An empty head is text.
bool LooksBinary(QByteArrayView head);

// Decodes with a charset label as HTML and mail name them ("utf-8", "windows-1251",
// "Shift_JIS", "koi8-r"...). The Latin-1 and ASCII labels mean Windows-1252, as web
// browsers read them. Returns false, leaving out untouched, when the label is unknown.
bool DecodeWithCharset(QByteArrayView bytes, QByteArrayView label, QString& out);

// A decoder for one Windows code page number as RTF and table files name them
// (1250, 1251, 932, 936, 10000 ...). Single-byte code pages decode through a
// 256-entry table; multi-byte ones through the platform's converter. An unknown
// number decodes as Windows-1252. Decode is stateless between calls.
class CodePageDecoder {
 public:
  explicit CodePageDecoder(int codePage);
  ~CodePageDecoder();
  CodePageDecoder(CodePageDecoder&&) noexcept;
  CodePageDecoder& operator=(CodePageDecoder&&) noexcept;

  int codePage() const { return m_codePage; }
  bool isKnown() const { return m_known; }
  QString Decode(QByteArrayView bytes) const;

 private:
  struct MultiByte;
  int m_codePage;
  bool m_known = false;
  bool m_singleByte = true;
  std::array<char16_t, 256> m_table{};
  std::unique_ptr<MultiByte> m_multi;
};

// The charset label of a Windows code page number, or "" when there is none.
QByteArray CharsetOfCodePage(int codePage);

// Lines of a text: CR, CR LF and a lone LF each end a line and are not part of it.
// A final line end does not start another (empty) line.
QStringList SplitLines(QStringView text);

// The text with every line end (CR, CR LF, LF) written as "\n".
QString NormalizeLineEnds(QStringView text);

}  // namespace tavik
