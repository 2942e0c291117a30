// A file's bytes read front to back: the file itself, or — for a name ending in
// ".gz" — the bytes it decompresses to. Documentation folders hold many gzip-
// compressed texts and pages; reading them here through zlib costs microseconds
// where a converter program costs a process start per file. Every reader of text
// files (the line reader, the bounded whole-file reads) goes through this class,
// so indexing, phrase testing and viewing see the same bytes.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

#include "common/result.h"

namespace tavik {

// True when the file name ends in ".gz" (any case): its bytes are gzip-compressed.
bool IsCompressedName(const QString& path);
// The name the file had before compression: "notes.txt.gz" → "notes.txt"; other
// names unchanged.
QString UncompressedName(const QString& path);

class FileStream {
 public:
  FileStream();
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Opens path. Fails with NotFound, Invalid (not a regular file) or IoError,
  // naming the path. A damaged compressed file fails only when read.
  Status Open(const QString& path);
  void Close();
  bool isOpen() const { return m_file.isOpen(); }
  bool compressed() const { return m_inflater != nullptr; }
  const QString& path() const { return m_path; }

  // Up to maxBytes further bytes: fewer only at the end, none at the end or after a
  // failure, which status() then holds. A compressed stream fails with Corrupt when
  // it is damaged or cut short (its checksum and length are checked at its end), and
  // with Unsupported past the decompression bounds of conversion_limits.h.
  QByteArray Read(qint64 maxBytes);
  // Back to the first byte; clears a failure.
  Status Rewind();
  const Status& status() const { return m_status; }

  // The file's own size on disk (compressed size for a compressed file).
  qint64 fileSize() const { return m_fileSize; }

 private:
  struct Inflater;
  QByteArray Inflate(qint64 maxBytes);
  void Fail(ErrorKind kind, const QString& reason);

  QString m_path;
  QFile m_file;
  qint64 m_fileSize = 0;
  std::unique_ptr<Inflater> m_inflater;
  Status m_status;
};

// Reads the whole stream of path to its end: its length in (decompressed) bytes, or
// the reason it cannot be read through.
Result<qint64> StreamLength(const QString& path);

// Writes the bytes path reads as (decompressed, for a compressed file) to target,
// replacing it; fails naming the file that could not be read or written.
Status CopyStream(const QString& path, const QString& target);

}  // namespace tavik
