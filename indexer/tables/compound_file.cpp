// The compound-file (OLE2) container of Excel 97-2003 workbooks: the sector
// tables, the directory and the chains of one stream. Every number read from
// the file is checked against the file's size before use; chains are followed
// with a visited mark so a loop ends the walk.
#include <QFile>
#include <set>
#include <vector>

#include "common/compound_file_signature.h"
#include "common/native_files.h"
#include "indexer/tables/compound_file_p.h"

namespace tavik {

namespace {

// kEndOfChain ends a chain and kFreeSector marks an unused slot. Both also end the header's FAT
// list and the DIFAT walk.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;

// Compound holds only a view, so the mapped bytes must outlive it. Parse must succeed before
// Stream, because Stream uses the FAT and directory that Parse fills.
class Compound {
 public:
  explicit Compound(QByteArrayView file) : m_file(file) {}

  bool Parse(QString* error) {
    if (m_file.size() < 512 || !HasCompoundFileSignature(m_file))
      return Err(error, QStringLiteral("not a compound file"));
    const auto* h = reinterpret_cast<const uchar*>(m_file.data());
    // The sector size is stored as a power of two: 9 gives 512-byte sectors and 12 gives 4096. The
    // mini shift must be 6, matching the 64-byte unit that MiniStream passes to Chain.
    const quint16 shift = U16(h + 0x1E);
    const quint16 miniShift = U16(h + 0x20);
    if ((shift != 9 && shift != 12) || miniShift != 6) return Err(error, QStringLiteral("bad sector size"));
    m_sectorSize = 1u << shift;
    m_miniCutoff = U32(h + 0x38);
    // The FAT: sector numbers from the header's 109 slots, then the DIFAT chain.
    std::vector<quint32> fatSectors;
    // The first free or end mark ends the header's list, so later slots are not read.
    for (int i = 0; i < 109; ++i) {
      const quint32 s = U32(h + 0x4C + 4 * i);
      if (s == kFreeSector || s == kEndOfChain) break;
      fatSectors.push_back(s);
    }
    quint32 difat = U32(h + 0x44);
    std::set<quint32> seen;
    while (difat != kEndOfChain && difat != kFreeSector) {
      if (!seen.insert(difat).second) return Err(error, QStringLiteral("sector table chain loops"));
      const uchar* d = Sector(difat);
      if (!d) return Err(error, QStringLiteral("sector table lies past the end"));
      // In a DIFAT sector, all four-byte slots but the last name FAT sectors; the last names the
      // next DIFAT sector. With 512-byte sectors that is 127 entries and then the link.
      const quint32 per = m_sectorSize / 4 - 1;
      for (quint32 i = 0; i < per; ++i) {
        const quint32 s = U32(d + 4 * i);
        if (s != kFreeSector && s != kEndOfChain) fatSectors.push_back(s);
      }
      difat = U32(d + 4 * per);
    }
    // The FAT list is bounded by the file's sector count before any FAT sector is read, so a long
    // DIFAT cannot make m_fat far larger than the file.
    if (fatSectors.size() > SectorCount() + 1)
      return Err(error, QStringLiteral("sector table is larger than the file"));
    for (quint32 s : fatSectors) {
      const uchar* d = Sector(s);
      if (!d) return Err(error, QStringLiteral("sector table lies past the end"));
      // m_fat joins every entry of every FAT sector in order, so m_fat[n] is the sector that
      // follows sector n in its chain.
      for (quint32 i = 0; i < m_sectorSize / 4; ++i) m_fat.push_back(U32(d + 4 * i));
    }
    m_directory = Chain(m_fat, U32(h + 0x30), m_sectorSize, nullptr);
    if (m_directory.isEmpty()) return Err(error, QStringLiteral("directory cannot be read"));
    m_miniFatStart = U32(h + 0x3C);
    return true;
  }

  QByteArray Stream(const QString& name, QString* error) {
    // Entries are 128 bytes each; the first stream whose name matches, ignoring case, is taken.
    for (qsizetype off = 0; off + 128 <= m_directory.size(); off += 128) {
      const auto* e = reinterpret_cast<const uchar*>(m_directory.constData()) + off;
      const quint16 nameBytes = U16(e + 0x40);
      if (e[0x42] != 2 || nameBytes < 2 || nameBytes > 64) continue;  // streams only
      // The length at 0x40 counts UTF-16 bytes including the terminating null. For example, "Book"
      // stores 10, giving 10/2 - 1 = 4 characters.
      const QString entryName = QString::fromUtf16(reinterpret_cast<const char16_t*>(e), nameBytes / 2 - 1);
      if (entryName.compare(name, Qt::CaseInsensitive) != 0) continue;
      const quint32 start = U32(e + 0x74);
      const quint32 size = U32(e + 0x78);
      QByteArray data;
      // Streams shorter than the cutoff are stored in 64-byte mini sectors; others are stored in
      // ordinary sectors.
      if (size < m_miniCutoff) {
        data = MiniStream(start, error);
      } else {
        data = Chain(m_fat, start, m_sectorSize, error);
      }
      // Chain returns whole sectors, so a good chain is at least size bytes long. A shorter result
      // means the chain ended early, and any reason Chain already set is kept.
      if (data.size() < qsizetype(size)) {
        if (error && error->isEmpty()) *error = QStringLiteral("stream %1 is cut short").arg(name);
        return {};
      }
      data.truncate(size);
      return data;
    }
    if (error) *error = QStringLiteral("no %1 stream").arg(name);
    return {};
  }

 private:
  static bool Err(QString* error, const QString& what) {
    if (error) *error = what;
    return false;
  }

  quint64 SectorCount() const { return quint64(m_file.size()) / m_sectorSize; }

  const uchar* Sector(quint32 n) const {
    // Sector n lies one sector past the header. With 512-byte sectors, sector 0 starts at 512 and
    // sector 3 at 2048. A sector not wholly inside the file gives null.
    const quint64 off = (quint64(n) + 1) * m_sectorSize;
    if (off + m_sectorSize > quint64(m_file.size())) return nullptr;
    return reinterpret_cast<const uchar*>(m_file.data()) + off;
  }

  // Concatenates the sectors of a chain; empty on a broken or looping chain.
  QByteArray Chain(const std::vector<quint32>& fat, quint32 start, quint32 unit, QString* error,
                   const QByteArray* container = nullptr) const {
    QByteArray out;
    // A number at or past the FAT's size is broken and a repeated one is a loop, so no walk takes
    // more steps than the FAT has entries.
    std::vector<bool> seen(fat.size(), false);
    quint32 s = start;
    while (s != kEndOfChain) {
      if (s >= fat.size() || seen[s]) {
        if (error) *error = QStringLiteral("broken sector chain");
        return {};
      }
      seen[s] = true;
      // Inside a container, unit numbers count from offset 0 of that buffer, which has no header,
      // unlike Sector.
      if (container) {
        const quint64 off = quint64(s) * unit;
        if (off + unit > quint64(container->size())) {
          if (error) *error = QStringLiteral("mini sector past the end");
          return {};
        }
        out.append(container->constData() + off, unit);
      } else {
        const uchar* d = Sector(s);
        if (!d) {
          if (error) *error = QStringLiteral("sector past the end");
          return {};
        }
        out.append(reinterpret_cast<const char*>(d), unit);
      }
      s = fat[s];
    }
    return out;
  }

  QByteArray MiniStream(quint32 start, QString* error) {
    // The mini FAT and the mini stream are built on the first request for a small stream and then
    // kept.
    if (m_miniFat.empty()) {
      const QByteArray miniFat = Chain(m_fat, m_miniFatStart, m_sectorSize, error);
      for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
        m_miniFat.push_back(U32(reinterpret_cast<const uchar*>(miniFat.constData()) + i));
      // The root entry (first directory entry) holds the mini stream.
      const auto* root = reinterpret_cast<const uchar*>(m_directory.constData());
      // The root entry's start field names the first ordinary sector of the mini stream.
      m_mini = Chain(m_fat, U32(root + 0x74), m_sectorSize, error);
    }
    return Chain(m_miniFat, start, 64, error, &m_mini);
  }

  QByteArrayView m_file;
  quint32 m_sectorSize = 512;
  quint32 m_miniCutoff = 4096;
  quint32 m_miniFatStart = kEndOfChain;
  std::vector<quint32> m_fat;
  std::vector<quint32> m_miniFat;
  QByteArray m_directory;
  QByteArray m_mini;
};

}  // namespace

Result<QByteArray> ReadWorkbookStream(const QString& path) {
  QFile f;
  if (Status opened = OpenFile(f, path, QIODevice::ReadOnly); !opened.ok()) return opened;
  if (f.size() == 0) return Status::Error(ErrorKind::Corrupt, path + QStringLiteral(": the file is empty"));
  // The whole file is mapped, and the mapping lasts only while f is open. Each returned array is
  // therefore built by copying, either through Chain's appends or through the QByteArray
  // constructor below.
  const uchar* mapped = f.map(0, f.size());
  if (!mapped) return Status::Error(ErrorKind::IoError, path + QStringLiteral(": cannot be mapped"));
  const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), f.size());
  // A file that starts like a container is read as one, and fails as one when
  // it is not; anything else is a bare stream.
  if (!file.startsWith(QByteArrayView(kCompoundFileSignature, 4)))
    return QByteArray(file.constData(), file.size());
  QString reason;
  Compound c(file);
  if (!c.Parse(&reason)) return Status::Error(ErrorKind::Corrupt, path + QStringLiteral(": ") + reason);
  QByteArray stream = c.Stream(QStringLiteral("Workbook"), &reason);
  // An empty Workbook result, whether the stream is absent or unreadable, leads to a retry with
  // "Book". The reason is cleared so the message describes the Book attempt.
  if (stream.isEmpty()) {
    reason.clear();
    stream = c.Stream(QStringLiteral("Book"), &reason);
  }
  if (stream.isEmpty())
    return Status::Error(ErrorKind::Corrupt, path + QStringLiteral(": no workbook stream (") + reason + u')');
  return stream;
}

}  // namespace tavik
