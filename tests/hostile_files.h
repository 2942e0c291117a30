// Builders of hostile files for the end-to-end tests: zip documents whose parts
// inflate to gigabytes (made in a few megabytes by repeating one flushed deflate
// block), deeply nested XML, PDFs with loops or endless content, dBASE tables whose
// header claims more than the file holds.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace tavik::e2e {

// A deflate stream (raw, or with the zlib wrapper for PDF's FlateDecode) of
// `prefix` followed by `block` repeated `repeats` times; its size grows with the
// repeats by about a thousandth of the inflated size for a block of one byte value.
QByteArray RepeatedDeflate(const QByteArray& prefix, const QByteArray& block, qint64 repeats,
                           bool zlibWrapper);

struct ZipEntry {
  QByteArray name;
  QByteArray deflated;     // raw deflate data
  qint64 inflatedSize;     // what it inflates to
  quint32 crc;             // of the inflated bytes
  qint64 statedSize = -1;  // the size the headers claim; -1: the true one
};
// A deflated entry holding bytes.
ZipEntry DeflatedEntry(const QByteArray& name, const QByteArray& bytes);
// A deflated entry of prefix + block × repeats, with its CRC computed without
// inflating it.
ZipEntry RepeatedEntry(const QByteArray& name, const QByteArray& prefix, const QByteArray& block,
                       qint64 repeats);
// A zip archive of the entries (sizes must fit 32 bits).
QByteArray Zip(const std::vector<ZipEntry>& entries);
// A .docx holding only word/document.xml with this body text.
QByteArray Docx(const QByteArray& documentXml);

// A PDF of the numbered objects (object n is objects[n-1]), catalog = object 1,
// with a correct cross-reference table. extraTrailer goes into the trailer.
QByteArray Pdf(const std::vector<QByteArray>& objects, const QByteArray& extraTrailer = {});
// A stream object of these bytes (a /Filter entry in dict when given).
QByteArray PdfStream(const QByteArray& bytes, const QByteArray& dict = {});
// A one-page PDF showing `text` in Helvetica.
QByteArray SimplePdf(const QByteArray& text);

struct DbfField {
  const char* name;
  char type;
  int width;
};
// A dBASE III table of character fields; records are the fields' texts joined.
QByteArray Dbf(const std::vector<DbfField>& fields, const std::vector<QByteArray>& records);

}  // namespace tavik::e2e
