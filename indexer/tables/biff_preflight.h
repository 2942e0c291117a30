// A look at a BIFF workbook before the reading library opens it. That library
// reserves memory for every cell each sheet declares (DIMENSION records) and
// spends time in proportion to the value of every date cell, both taken from
// the file unchecked; a few hostile bytes could ask for gigabytes or hours.
// The check scans the workbook stream (ReadWorkbookStream) and refuses a file
// whose declared cells or date values exceed the bounds.
#pragma once

#include <QByteArrayView>
#include <QString>

#include "common/result.h"

namespace tavik {

// Ok when the workbook stream's sheets declare at most maxCells cells in all
// and its date cells hold plausible dates, and no record's text runs past the
// record; Corrupt with the reason otherwise. path only names the file in the
// reason.
Status CheckBiffStream(const QString& path, QByteArrayView stream, quint64 maxCells);

}  // namespace tavik
