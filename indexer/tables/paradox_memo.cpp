// The .MB layout: a 4 KB header block, then blocks whose first byte is their
// type (2 a single blob with a 9-byte header, 3 a block of small blobs with a
// 12-byte header and 64 five-byte pointers: offset/16, chunks of 16, modnr,
// bytes used in the last chunk).
#include "indexer/tables/paradox_memo.h"

#include "common/native_files.h"

namespace tavik {

namespace {
constexpr qint64 kBlock = 4096;
constexpr quint32 kSingleBlob = 0xFF;
}  // namespace

Result<std::unique_ptr<ParadoxMemoFile>> ParadoxMemoFile::Open(const QString& path) {
  std::unique_ptr<ParadoxMemoFile> mb(new ParadoxMemoFile(path));
  if (Status opened = OpenFile(mb->m_file, path, QIODevice::ReadOnly); !opened.ok()) return opened;
  mb->m_size = mb->m_file.size();
  if (mb->m_size < kBlock)
    return Status::Error(ErrorKind::Corrupt, path + QStringLiteral(": too short for a memo file"));
  return mb;
}

Status ParadoxMemoFile::Corrupt(quint32 offset, const QString& what) const {
  return Status::Error(ErrorKind::Corrupt,
                       m_path + QStringLiteral(": blob at 0x%1: ").arg(offset, 0, 16) + what);
}

Result<QByteArray> ParadoxMemoFile::Read(quint32 offsetAndIndex, quint32 length) {
  const quint32 index = offsetAndIndex & 0xFF;
  const qint64 block = offsetAndIndex & 0xFFFFFF00u;
  if (length > kMaxBlobBytes) return Corrupt(offsetAndIndex, QStringLiteral("claims %1 bytes").arg(length));
  if (block < kBlock || block % kBlock != 0)
    return Corrupt(offsetAndIndex, QStringLiteral("points into the file header or between blocks"));
  if (block + kBlock > m_size)
    return Corrupt(offsetAndIndex, QStringLiteral("points past the end of the file"));
  if (!m_file.seek(block)) return Corrupt(offsetAndIndex, QStringLiteral("cannot be reached"));
  const QByteArray head = m_file.read(index == kSingleBlob ? 9 : 12 + 5 * 64);
  const auto* h = reinterpret_cast<const uchar*>(head.constData());
  qint64 start = 0;
  if (index == kSingleBlob) {
    if (head.size() < 9 || h[0] != 2)
      return Corrupt(offsetAndIndex, QStringLiteral("is not a single-blob block"));
    const quint32 stored =
        quint32(h[3]) | (quint32(h[4]) << 8) | (quint32(h[5]) << 16) | (quint32(h[6]) << 24);
    if (stored < length)
      return Corrupt(offsetAndIndex,
                     QStringLiteral("holds %1 bytes, the record claims %2").arg(stored).arg(length));
    start = block + 9;
    if (start + length > m_size)
      return Corrupt(offsetAndIndex, QStringLiteral("runs past the end of the file"));
  } else {
    if (index >= 64)
      return Corrupt(offsetAndIndex, QStringLiteral("blob index %1 is out of range").arg(index));
    if (head.size() < 12 + 5 * 64 || h[0] != 3)
      return Corrupt(offsetAndIndex, QStringLiteral("is not a block of small blobs"));
    const uchar* e = h + 12 + 5 * index;
    const qint64 offset = qint64(e[0]) * 16;
    const qint64 chunks = e[1];
    const qint64 lastChunk = e[4];
    if (offset == 0 || chunks == 0 || lastChunk == 0 || lastChunk > 16)
      return Corrupt(offsetAndIndex, QStringLiteral("names a deleted or empty blob"));
    const qint64 stored = (chunks - 1) * 16 + lastChunk;
    if (stored < length)
      return Corrupt(offsetAndIndex,
                     QStringLiteral("holds %1 bytes, the record claims %2").arg(stored).arg(length));
    if (offset < 12 + 5 * 64 || offset + stored > kBlock)
      return Corrupt(offsetAndIndex, QStringLiteral("its data lies outside its block"));
    start = block + offset;
  }
  if (!m_file.seek(start)) return Corrupt(offsetAndIndex, QStringLiteral("cannot be reached"));
  QByteArray data = m_file.read(length);
  if (data.size() != qsizetype(length)) return Corrupt(offsetAndIndex, QStringLiteral("cannot be read"));
  return data;
}

}  // namespace tavik
