// Compound-file (OLE2) stream extraction and the BIFF record scan behind
// CheckBiffWorkbook. Every number read from the file is checked against the
// file's size before use; chains are followed with a visited mark so a loop
// ends the walk.
#include "indexer/tables/biff_preflight.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace tavik {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
// The largest day number a date cell can hold (31 December 9999).
constexpr double kMaxDateValue = 2958465.0;
// Days the reading library may step through for all date cells together
// (it counts dates day by day; about a second's work).
constexpr double kMaxDateDays = 2.0e9;

quint16 U16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
quint32 U32(const uchar* p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }

class Compound {
 public:
  explicit Compound(QByteArrayView file) : m_file(file) {}

  bool Parse(QString* error) {
    static const uchar kMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (m_file.size() < 512 || std::memcmp(m_file.data(), kMagic, 8) != 0)
      return Err(error, QStringLiteral("not a compound file"));
    const auto* h = reinterpret_cast<const uchar*>(m_file.data());
    const quint16 shift = U16(h + 0x1E);
    const quint16 miniShift = U16(h + 0x20);
    if ((shift != 9 && shift != 12) || miniShift != 6) return Err(error, QStringLiteral("bad sector size"));
    m_sectorSize = 1u << shift;
    m_miniCutoff = U32(h + 0x38);
    // The FAT: sector numbers from the header's 109 slots, then the DIFAT chain.
    std::vector<quint32> fatSectors;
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
      const quint32 per = m_sectorSize / 4 - 1;
      for (quint32 i = 0; i < per; ++i) {
        const quint32 s = U32(d + 4 * i);
        if (s != kFreeSector && s != kEndOfChain) fatSectors.push_back(s);
      }
      difat = U32(d + 4 * per);
    }
    if (fatSectors.size() > SectorCount() + 1) return Err(error, QStringLiteral("sector table is larger than the file"));
    for (quint32 s : fatSectors) {
      const uchar* d = Sector(s);
      if (!d) return Err(error, QStringLiteral("sector table lies past the end"));
      for (quint32 i = 0; i < m_sectorSize / 4; ++i) m_fat.push_back(U32(d + 4 * i));
    }
    m_directory = Chain(m_fat, U32(h + 0x30), m_sectorSize, nullptr);
    if (m_directory.isEmpty()) return Err(error, QStringLiteral("directory cannot be read"));
    m_miniFatStart = U32(h + 0x3C);
    return true;
  }

  QByteArray Stream(const QString& name, QString* error) {
    for (qsizetype off = 0; off + 128 <= m_directory.size(); off += 128) {
      const auto* e = reinterpret_cast<const uchar*>(m_directory.constData()) + off;
      const quint16 nameBytes = U16(e + 0x40);
      if (e[0x42] != 2 || nameBytes < 2 || nameBytes > 64) continue;  // streams only
      const QString entryName = QString::fromUtf16(reinterpret_cast<const char16_t*>(e), nameBytes / 2 - 1);
      if (entryName.compare(name, Qt::CaseInsensitive) != 0) continue;
      const quint32 start = U32(e + 0x74);
      const quint32 size = U32(e + 0x78);
      QByteArray data;
      if (size < m_miniCutoff) {
        data = MiniStream(start, error);
      } else {
        data = Chain(m_fat, start, m_sectorSize, error);
      }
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
    const quint64 off = (quint64(n) + 1) * m_sectorSize;
    if (off + m_sectorSize > quint64(m_file.size())) return nullptr;
    return reinterpret_cast<const uchar*>(m_file.data()) + off;
  }

  // Concatenates the sectors of a chain; empty on a broken or looping chain.
  QByteArray Chain(const std::vector<quint32>& fat, quint32 start, quint32 unit, QString* error,
                   const QByteArray* container = nullptr) const {
    QByteArray out;
    std::vector<bool> seen(fat.size(), false);
    quint32 s = start;
    while (s != kEndOfChain) {
      if (s >= fat.size() || seen[s]) {
        if (error) *error = QStringLiteral("broken sector chain");
        return {};
      }
      seen[s] = true;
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
    if (m_miniFat.empty()) {
      const QByteArray miniFat = Chain(m_fat, m_miniFatStart, m_sectorSize, error);
      for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
        m_miniFat.push_back(U32(reinterpret_cast<const uchar*>(miniFat.constData()) + i));
      // The root entry (first directory entry) holds the mini stream.
      const auto* root = reinterpret_cast<const uchar*>(m_directory.constData());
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

// Decodes an RK number (a packed integer or the high half of a double).
double RkValue(quint32 rk) {
  double v;
  if (rk & 2) {
    v = double(qint32(rk) >> 2);
  } else {
    const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return (rk & 1) ? v / 100.0 : v;
}

// A number format that shows a date or time: the built-in ones, or a format
// text with date or time letters outside quotes and brackets. Erring towards
// "date" only makes the check stricter.
bool IsDateFormat(const QString& format) {
  bool quoted = false;
  int bracket = 0;
  for (QChar ch : format) {
    if (ch == QLatin1Char('"')) quoted = !quoted;
    else if (!quoted && ch == QLatin1Char('[')) ++bracket;
    else if (!quoted && ch == QLatin1Char(']') && bracket > 0) --bracket;
    else if (!quoted && bracket == 0 && QStringLiteral("dDmMyYhHsS").contains(ch)) return true;
  }
  return false;
}

bool IsBuiltinDateFormat(quint16 index) { return (index >= 14 && index <= 22) || (index >= 45 && index <= 47); }

class BiffScan {
 public:
  BiffScan(quint64 maxCells) : m_maxCells(maxCells) {}

  // False with the reason when the stream exceeds a bound or holds a record
  // whose text runs past its end (the library copies such text unchecked).
  bool Scan(QByteArrayView s, QString* reason) {
    const auto* p = reinterpret_cast<const uchar*>(s.data());
    qsizetype off = 0;
    while (off + 4 <= s.size()) {
      const quint16 type = U16(p + off);
      const quint16 size = U16(p + off + 2);
      const uchar* r = p + off + 4;
      if (off + 4 + size > s.size()) break;  // a cut record: the library stops there too
      off += 4 + size;
      if (type == 0x00FC) {  // SST, continued by the CONTINUE records after it
        std::vector<QByteArrayView> segments{QByteArrayView(r, size)};
        while (off + 4 <= s.size() && U16(p + off) == 0x003C && off + 4 + U16(p + off + 2) <= s.size()) {
          segments.emplace_back(p + off + 4, U16(p + off + 2));
          off += 4 + U16(p + off + 2);
        }
        if (!SharedStrings(segments, reason)) return false;
        continue;
      }
      if (!Record(type, r, size, reason)) return false;
    }
    return true;
  }

 private:
  bool Record(quint16 type, const uchar* r, quint16 size, QString* reason) {
    switch (type) {
      case 0x0809:  // BOF: the first one sets the version, as the library does
        if (size >= 2 && !m_sawBof) m_biff8 = U16(r) == 0x0600;
        m_sawBof = true;
        return true;
      case 0x0000:  // DIMENSION (BIFF2)
      case 0x0200:  // DIMENSION (BIFF3 and later)
        return Dimension(type, r, size, reason);
      case 0x041E:  // FORMAT
        // Older FORMAT records hold a one-byte length; what the library copies
        // of them stays inside its record buffer.
        if (m_biff8 && !TextFits(2, r, size)) return Overrun(QStringLiteral("FORMAT"), reason);
        Format(r, size);
        return true;
      case 0x0204:  // LABEL
        return TextFits(6, r, size) || Overrun(QStringLiteral("LABEL"), reason);
      case 0x0085:  // BOUNDSHEET: the sheet name, its length in one byte
        if (m_biff8) return (size >= 8 && 8 + r[6] * ((r[7] & 1) ? 2 : 1) <= size) || Overrun(QStringLiteral("sheet"), reason);
        return (size >= 7 && 7 + r[6] <= size) || Overrun(QStringLiteral("sheet"), reason);
      case 0x00E0:  // XF
        if (size >= 4) m_xfFormats.push_back(U16(r + 2));
        return true;
      case 0x0203:  // NUMBER
        if (size >= 14) {
          double v;
          std::memcpy(&v, r + 6, sizeof v);
          return Number(U16(r + 4), v, reason);
        }
        return true;
      case 0x027E:  // RK
        return size >= 10 ? Number(U16(r + 4), RkValue(U32(r + 6)), reason) : true;
      case 0x00BD:  // MULRK
        for (int i = 4; i + 6 <= size - 2; i += 6)
          if (!Number(U16(r + i), RkValue(U32(r + i + 2)), reason)) return false;
        return true;
      default:
        return true;
    }
  }

  bool Dimension(quint16 type, const uchar* r, quint16 size, QString* reason) {
    quint64 rows = 0;
    quint64 cols = 0;
    if (type == 0x0200 && m_biff8 && size >= 14) {
      rows = U32(r + 4);
      cols = U16(r + 10);
    } else if (size >= 8) {
      rows = U16(r + 2);
      cols = U16(r + 6);
    }
    m_cells += rows * cols;
    if (m_cells <= m_maxCells) return true;
    *reason = QStringLiteral("its sheets declare %1 cells, more than the %2 the reader takes").arg(m_cells).arg(m_maxCells);
    return false;
  }

  static bool Overrun(const QString& record, QString* reason) {
    *reason = QStringLiteral("a %1 record's text runs past the record").arg(record);
    return false;
  }

  // A text whose 16-bit length sits at `at`: BIFF8 adds a flags byte (wide
  // characters, rich-text runs, extended data) before the characters.
  bool TextFits(int at, const uchar* r, quint16 size) const {
    if (size < at + 2) return false;
    const int n = U16(r + at);
    if (!m_biff8) return at + 2 + n <= size;
    if (size < at + 3) return false;
    const uchar flags = r[at + 2];
    const int header = at + 3 + ((flags & 8) ? 2 : 0) + ((flags & 4) ? 4 : 0);
    return header + n * ((flags & 1) ? 2 : 1) <= size;
  }

  // Walks every string of the shared string table across its CONTINUE
  // records (where character data goes on after a fresh flags byte).
  bool SharedStrings(const std::vector<QByteArrayView>& segments, QString* reason) const {
    const auto fail = [&] {
      *reason = QStringLiteral("its shared string table runs past its records");
      return false;
    };
    if (segments[0].size() < 8) return fail();
    const quint32 unique = U32(reinterpret_cast<const uchar*>(segments[0].data()) + 4);
    size_t seg = 0;
    qsizetype at = 8;
    const auto byteAt = [&](qsizetype i) { return uchar(segments[seg][i]); };
    for (quint32 i = 0; i < unique; ++i) {
      if (at == segments[seg].size()) {
        if (++seg == segments.size()) return fail();
        at = 0;
      }
      if (at + 3 > segments[seg].size()) return fail();
      qint64 chars = byteAt(at) | (byteAt(at + 1) << 8);
      const uchar flags = byteAt(at + 2);
      at += 3;
      qint64 extra = 0;
      if (flags & 8) {
        if (at + 2 > segments[seg].size()) return fail();
        extra += 4 * qint64(byteAt(at) | (byteAt(at + 1) << 8));
        at += 2;
      }
      if (flags & 4) {
        if (at + 4 > segments[seg].size()) return fail();
        extra += U32(reinterpret_cast<const uchar*>(segments[seg].data()) + at);
        at += 4;
      }
      bool wide = flags & 1;
      while (chars > 0) {
        if (at == segments[seg].size()) {
          if (++seg == segments.size() || segments[seg].isEmpty()) return fail();
          wide = byteAt(0) & 1;
          at = 1;
          continue;
        }
        const qint64 take = qMin<qint64>(chars, (segments[seg].size() - at) / (wide ? 2 : 1));
        if (take == 0) return fail();
        at += take * (wide ? 2 : 1);
        chars -= take;
      }
      while (extra > 0) {
        if (at == segments[seg].size()) {
          if (++seg == segments.size()) return fail();
          at = 0;
          continue;
        }
        const qint64 take = qMin<qint64>(extra, segments[seg].size() - at);
        at += take;
        extra -= take;
      }
    }
    return true;
  }

  void Format(const uchar* r, quint16 size) {
    if (size < 3) return;
    const quint16 index = U16(r);
    QString text;
    if (m_biff8 && size >= 5) {
      const quint16 n = U16(r + 2);
      const bool wide = r[4] & 1;
      const int avail = (size - 5) / (wide ? 2 : 1);
      for (int i = 0; i < qMin<int>(n, avail); ++i)
        text += wide ? QChar(U16(r + 5 + 2 * i)) : QChar(r[5 + i]);
    } else {
      const int n = qMin<int>(r[2], size - 3);
      text = QString::fromLatin1(reinterpret_cast<const char*>(r + 3), n);
    }
    if (IsDateFormat(text)) m_dateFormats.insert(index);
  }

  bool Number(quint16 xf, double value, QString* reason) {
    if (xf >= m_xfFormats.size()) return true;
    const quint16 format = m_xfFormats[xf];
    if (!IsBuiltinDateFormat(format) && !m_dateFormats.count(format)) return true;
    if (!(value < kMaxDateValue + 1.0)) {  // also catches NaN
      *reason = QStringLiteral("a date cell holds %1, which is no date").arg(value);
      return false;
    }
    if (value > 0) m_dateDays += std::floor(value);
    if (m_dateDays <= kMaxDateDays) return true;
    *reason = QStringLiteral("its date cells are too many for the reader");
    return false;
  }

  quint64 m_maxCells;
  quint64 m_cells = 0;
  double m_dateDays = 0;
  bool m_biff8 = false;
  bool m_sawBof = false;
  std::vector<quint16> m_xfFormats;
  std::set<quint16> m_dateFormats;
};

}  // namespace

Status CheckBiffWorkbook(const QString& path, quint64 maxCells) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return Status::Error(ErrorKind::IoError, path + QStringLiteral(": cannot be opened: ") + f.errorString());
  if (f.size() == 0) return Status::Error(ErrorKind::Corrupt, path + QStringLiteral(": the file is empty"));
  const uchar* mapped = f.map(0, f.size());
  if (!mapped) return Status::Error(ErrorKind::IoError, path + QStringLiteral(": cannot be mapped"));
  const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), f.size());
  QString reason;
  QByteArray stream;
  if (file.startsWith(QByteArray("\xD0\xCF\x11\xE0", 4))) {
    Compound c(file);
    if (!c.Parse(&reason)) return Status::Error(ErrorKind::Corrupt, path + QStringLiteral(": ") + reason);
    stream = c.Stream(QStringLiteral("Workbook"), &reason);
    if (stream.isEmpty()) {
      reason.clear();
      stream = c.Stream(QStringLiteral("Book"), &reason);
    }
    if (stream.isEmpty())
      return Status::Error(ErrorKind::Corrupt, path + QStringLiteral(": no workbook stream (") + reason + u')');
  } else {
    stream = file;  // a bare BIFF2-4 stream
  }
  BiffScan scan(maxCells);
  if (!scan.Scan(stream, &reason)) return Status::Error(ErrorKind::Corrupt, path + QStringLiteral(": ") + reason);
  return Status::Ok();
}

}  // namespace tavik
