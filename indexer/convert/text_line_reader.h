// Streams a text file line by line in bounded memory, whatever the file's size:
// the one place that decides where a line of file text ends. CR, CR LF and a lone
// LF each end a line. The encoding is decided once, before the first line (see
// text_decoding.h); the work files this module writes are read as UTF-8 directly.
// A gzip-compressed file (".gz") is read as the text it decompresses to.
#pragma once

#include <QString>
#include <QStringDecoder>

#include "common/result.h"
#include "indexer/convert/file_stream.h"
#include "indexer/convert/text_decoding.h"

namespace tavik {

enum class TextEncoding {
  Detect,  // BOM, else valid UTF-8 (the whole file is checked once), else Windows-1252
  Utf8,    // known UTF-8 (a BOM is still dropped); no check, no binary sniff
};

class TextLineReader {
 public:
  TextLineReader() = default;
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // Opens path for reading. Fails with NotFound / IoError when it cannot be read,
  // and with Corrupt when (with Detect) its head looks like binary data. A
  // compressed file is read through once here, so a damaged or oversized one fails
  // now (see FileStream::Read) and not halfway through its lines.
  Status Open(const QString& path, TextEncoding encoding = TextEncoding::Detect);

  // The next line without its line end. False at the end of the file, or after a
  // read error, which status() then holds. A line longer than kMaxLineChars comes
  // back in pieces, broken at a blank near the limit when there is one.
  bool ReadLine(QString& line);

  const Status& status() const { return m_status; }
  // Bytes of the text consumed so far, and its length (for progress): for a
  // compressed file, the bytes it decompresses to.
  qint64 bytesRead() const { return m_bytesRead; }
  qint64 fileSize() const { return m_fileSize; }

 private:
  enum class Decoding { Utf8, Utf16Le, Utf16Be, Cp1252 };
  bool Fill();
  Status DecideEncoding(TextEncoding encoding);
  // Cuts an over-long line, keeping its rest in m_carry; true when it did.
  bool BreakIfLong(QString& line);

  FileStream m_file;
  Decoding m_decoding = Decoding::Utf8;
  QStringDecoder m_decoder;
  QString m_buffer;  // decoded, not yet returned
  qsizetype m_pos = 0;
  QString m_carry;                  // the rest of an over-long line
  bool m_carryIsWholeLine = false;  // m_carry already reached its line end
  bool m_skipLf = false;            // the last line ended in CR: a following LF belongs to it
  bool m_eof = false;
  qint64 m_bytesRead = 0;
  qint64 m_fileSize = 0;
  Status m_status;
};

}  // namespace tavik
