// The BIFF record scan behind CheckBiffStream. Every length read from a
// record is checked against the record before use.
#include "indexer/tables/biff_preflight.h"

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "indexer/tables/compound_file_p.h"

namespace tavik {

namespace {

// The largest day number a date cell can hold (31 December 9999).
constexpr double kMaxDateValue = 2958465.0;
// Days the reading library may step through for all date cells together
// (it counts dates day by day; about a second's work).
constexpr double kMaxDateDays = 2.0e9;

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
    if (ch == QLatin1Char('"'))
      quoted = !quoted;
    else if (!quoted && ch == QLatin1Char('['))
      ++bracket;
    else if (!quoted && ch == QLatin1Char(']') && bracket > 0)
      --bracket;
    else if (!quoted && bracket == 0 && QStringLiteral("dDmMyYhHsS").contains(ch))
      return true;
  }
  return false;
}

bool IsBuiltinDateFormat(quint16 index) {
  return (index >= 14 && index <= 22) || (index >= 45 && index <= 47);
}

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
        if (m_biff8)
          return (size >= 8 && 8 + r[6] * ((r[7] & 1) ? 2 : 1) <= size) ||
                 Overrun(QStringLiteral("sheet"), reason);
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
    *reason = QStringLiteral("its sheets declare %1 cells, more than the %2 the reader takes")
                  .arg(m_cells)
                  .arg(m_maxCells);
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

Status CheckBiffStream(const QString& path, QByteArrayView stream, quint64 maxCells) {
  QString reason;
  BiffScan scan(maxCells);
  if (!scan.Scan(stream, &reason))
    return Status::Error(ErrorKind::Corrupt, path + QStringLiteral(": ") + reason);
  return Status::Ok();
}

}  // namespace tavik
