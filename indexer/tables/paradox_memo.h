// Memo (BLOB) text of Paradox tables, read from the .MB file by our own code:
// the library's blob reading crashed on a real file. A record's memo field
// ends with a 10-byte pointer (offset with an index in its low byte, length,
// modification number); the offset names a 4 KB-aligned block that holds the
// blob alone (index 0xFF) or up to 64 small blobs through a pointer array.
// Each read is one bounded read inside one block or one single-blob block.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

#include "common/result.h"

namespace tavik {

class ParadoxMemoFile {
 public:
  static constexpr qint64 kMaxBlobBytes = 16ll << 20;

  static Result<std::unique_ptr<ParadoxMemoFile>> Open(const QString& path);

  // The blob the pointer names, `length` bytes long.
  Result<QByteArray> Read(quint32 offsetAndIndex, quint32 length);

 private:
  explicit ParadoxMemoFile(const QString& path) : m_path(path) {}
  Status Corrupt(quint32 offset, const QString& what) const;

  QFile m_file;
  QString m_path;
  qint64 m_size = 0;
};

}  // namespace tavik
