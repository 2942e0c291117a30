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

// What one index creation did, for the line that ends it.
struct IndexSummary {
  bool aborted = false;
  int indexed = 0;
  int unchanged = 0;
  int failed = 0;
  int removed = 0;  // sources dropped because they are gone
  qint64 msecs = 0;
};

// "Word index creation completed: 3 sources indexed, 10 unchanged, 1 failed;
// 0:00:02." ("aborted" in place of "completed" after an abort; ", N removed as
// gone" after the failures when some were).
QString SummaryText(const IndexSummary& summary);

// The zero date (1899-12-30 00:00, local time): a source whose LastUpdated is this
// is older than any file, so the next index creation indexes it again.
QDateTime NeverIndexed();

}  // namespace tavik
