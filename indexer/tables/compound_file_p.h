// Private to the table readers: the byte stream that holds an Excel 97-2003
// (or older) workbook's BIFF records, and the little-endian reads its records
// need. The reading library opens the file itself; this is for what it does
// not check or read (see biff_preflight.h, biff_formulas_p.h).
#pragma once

#include <QByteArray>
#include <QString>

#include "common/result.h"

namespace tavik {

inline quint16 U16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
inline quint32 U32(const uchar* p) {
  return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// The workbook stream: the "Workbook" (or older "Book") stream of a compound
// file, or the whole file when it is a bare BIFF stream (the oldest
// workbooks). Corrupt or IoError with the reason, the path in front.
Result<QByteArray> ReadWorkbookStream(const QString& path);

}  // namespace tavik
