// Block arithmetic and bounds for the three memo file layouts. The header
// occupies the start of the file (one 512-byte block for .dbt, 512 bytes for
// .fpt), so no memo may start inside it.
#include "indexer/tables/dbf_memo.h"

#include "common/native_files.h"

namespace tavik {

namespace {
constexpr qint64 kHeaderBytes = 512;

quint32 BigEndian32(const char* p) {
  const auto* u = reinterpret_cast<const uchar*>(p);
  return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}
quint32 LittleEndian32(const char* p) {
  const auto* u = reinterpret_cast<const uchar*>(p);
  return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}
}  // namespace

Result<std::unique_ptr<DbfMemoFile>> DbfMemoFile::Open(const QString& path, Kind kind) {
  std::unique_ptr<DbfMemoFile> memo(new DbfMemoFile(path, kind));
  if (Status opened = OpenFile(memo->m_file, path, QIODevice::ReadOnly); !opened.ok()) return opened;
  memo->m_size = memo->m_file.size();
  const QByteArray header = memo->m_file.read(32);
  if (header.size() < 32)
    return Status::Error(ErrorKind::Corrupt, path + QStringLiteral(": too short for a memo file header"));
  switch (kind) {
    case Kind::DbaseIII:
      memo->m_blockSize = 512;
      break;
    case Kind::DbaseIV: {
      const auto* u = reinterpret_cast<const uchar*>(header.constData());
      const qint64 size = u[20] | (u[21] << 8);
      memo->m_blockSize = size == 0 ? 512 : size;  // older writers leave it 0 and mean 512
      break;
    }
    case Kind::FoxPro: {
      const auto* u = reinterpret_cast<const uchar*>(header.constData());
      memo->m_blockSize = (u[6] << 8) | u[7];
      break;
    }
  }
  if (memo->m_blockSize < 8)
    return Status::Error(ErrorKind::Corrupt,
                         path + QStringLiteral(": memo block size %1 is unusable").arg(memo->m_blockSize));
  return memo;
}

Status DbfMemoFile::Corrupt(quint32 block, const QString& what) const {
  return Status::Error(ErrorKind::Corrupt, m_path + QStringLiteral(": memo block %1: ").arg(block) + what);
}

Result<QByteArray> DbfMemoFile::Read(quint32 block) {
  if (block == 0) return QByteArray();
  const qint64 start = qint64(block) * m_blockSize;
  if (start < kHeaderBytes) return Corrupt(block, QStringLiteral("points into the file header"));
  if (start >= m_size) return Corrupt(block, QStringLiteral("points past the end of the file"));
  if (!m_file.seek(start)) return Corrupt(block, QStringLiteral("cannot be reached"));

  if (m_kind == Kind::FoxPro || m_kind == Kind::DbaseIV) {
    const QByteArray head = m_file.read(8);
    if (head.size() < 8) return Corrupt(block, QStringLiteral("its header is cut off"));
    qint64 length = -1;
    qint64 dataStart = start + 8;
    if (m_kind == Kind::FoxPro) {
      length = BigEndian32(head.constData() + 4);
    } else if (head.startsWith(QByteArray("\xFF\xFF\x08\x00", 4))) {
      length = qint64(LittleEndian32(head.constData() + 4)) - 8;  // the length counts its own header
      if (length < 0) return Corrupt(block, QStringLiteral("its length is negative"));
    } else {
      dataStart = start;  // a dBASE III style block inside a dBASE IV file
    }
    if (length >= 0) {
      if (length > kMaxMemoBytes) return Corrupt(block, QStringLiteral("claims %1 bytes").arg(length));
      if (dataStart + length > m_size) return Corrupt(block, QStringLiteral("runs past the end of the file"));
      if (!m_file.seek(dataStart)) return Corrupt(block, QStringLiteral("cannot be reached"));
      const QByteArray data = m_file.read(length);
      if (data.size() != length) return Corrupt(block, QStringLiteral("cannot be read"));
      return data;
    }
    if (!m_file.seek(dataStart)) return Corrupt(block, QStringLiteral("cannot be reached"));
  }

  // Text up to the end mark 0x1A, read a chunk at a time and bounded.
  QByteArray text;
  for (;;) {
    const QByteArray chunk = m_file.read(4096);
    if (chunk.isEmpty()) break;  // the last memo of a file may lack its mark
    const qsizetype mark = chunk.indexOf('\x1A');
    text.append(chunk.constData(), mark < 0 ? chunk.size() : mark);
    if (mark >= 0) break;
    if (text.size() > kMaxMemoBytes)
      return Corrupt(block, QStringLiteral("has no end mark within %1 bytes").arg(kMaxMemoBytes));
  }
  return text;
}

}  // namespace tavik
