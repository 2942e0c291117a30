// Memo files beside dBASE and FoxPro tables (.dbt, .fpt), which the table
// library does not read. A record's memo field holds a block number; the
// memo file says where the block is and how long its text runs. Every read is
// one bounded read inside the file: a pointer into the header, past the end
// or claiming more than kMaxMemoBytes is a failure, never a long walk.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "common/result.h"

namespace tavik {

class DbfMemoFile {
 public:
  enum class Kind {
    DbaseIII,  // .dbt: 512-byte blocks, text ends at 0x1A
    DbaseIV,   // .dbt: block size in the header, blocks with a length header
    FoxPro,    // .fpt: block size in the header, big-endian block headers
  };
  static constexpr qint64 kMaxMemoBytes = 16ll << 20;

  // Opens the memo file and reads its header. Corrupt with the reason when
  // the header is unusable (for example a block size of 0).
  static Result<std::unique_ptr<DbfMemoFile>> Open(const QString& path, Kind kind);

  // The raw bytes of the memo that starts at `block`. Block 0 means "no memo"
  // for the formats that number from 1, and gives an empty value.
  Result<QByteArray> Read(quint32 block);

  const QString& Path() const { return m_path; }

 private:
  DbfMemoFile(QString path, Kind kind) : m_path(std::move(path)), m_kind(kind) {}
  Status Corrupt(quint32 block, const QString& what) const;

  QFile m_file;
  QString m_path;
  Kind m_kind;
  qint64 m_blockSize = 512;
  qint64 m_size = 0;
};

}  // namespace tavik
