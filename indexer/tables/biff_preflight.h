// A look at a BIFF workbook before the reading library opens it. That library
// reserves memory for every cell each sheet declares (DIMENSION records) and
// spends time in proportion to the value of every date cell, both taken from
// the file unchecked; a few hostile bytes could ask for gigabytes or hours.
// The check reads the workbook stream out of its compound-file container and
// refuses a file whose declared cells or date values exceed the bounds.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

namespace tavik {

// Ok when the workbook's sheets declare at most maxCells cells in all and its
// date cells hold plausible dates; Corrupt with the reason otherwise (also
// for a container that cannot be read). A file that is not a compound file is
// scanned as a bare BIFF stream (the oldest workbooks).
Status CheckBiffWorkbook(const QString& path, quint64 maxCells);

}  // namespace tavik
