// The numbers and texts that index creation shows while it works: the progress
// line of the index log, its rounding rule, and the date that marks a source as
// never indexed. Shared by document and table indexing so both say the same.
#pragma once

#include <QDateTime>
#include <QString>

namespace tavik {

// The line shown when a source is done (also after an abort or a failure).
inline const QString kProgressCompleted = QStringLiteral("Creating Word Index ... Completed.");

// "Creating Word Index : N%" with N in decimal, no leading blank.
QString ProgressText(qint64 percent);

// The nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
qint64 RoundHalfEven(double value);

// The zero date (1899-12-30 00:00, local time): a source whose LastUpdated is this
// is older than any file, so the next index creation indexes it again.
QDateTime NeverIndexed();

}  // namespace tavik
