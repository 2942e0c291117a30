// Turning the bytes of a table's text into UTF-16: the code page a dBASE,
// FoxPro or Paradox table records (a language-driver byte, a .cpg file or a
// DOS/Windows code page number) mapped to a converter Qt knows.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace tavik {

// The converter name for a dBASE/FoxPro language-driver byte; empty for 0 and
// for bytes that name no known code page.
QByteArray CodecForLanguageDriver(int ldid);

// The converter name for a code page number (437, 850, 1252, 932, ...);
// empty for 0 and for unknown numbers.
QByteArray CodecForCodePage(int codePage);

// The converter name for the text of a .cpg file or shapelib's "LDID/n" code
// page text ("1252", "UTF-8", "ISO-8859-1", "LDID/87"); empty when unknown.
QByteArray CodecForCodePageText(const QByteArray& text);

// Decodes byte strings of one table. A table that records no code page is
// read as UTF-8 when a value is valid UTF-8 and otherwise as the DOS code page
// (437) that tables without a language driver were written in.
class CodePageDecoder {
 public:
  explicit CodePageDecoder(const QByteArray& codec = QByteArray());
  QString Decode(QByteArrayView bytes);
  bool HasCodePage() const { return m_hasCodePage; }

 private:
  QStringDecoder m_decoder;
  QStringDecoder m_fallback;
  bool m_hasCodePage = false;
};

}  // namespace tavik
