// Progress texts and rounding; see index_progress.h.
#include "indexer/index_progress.h"

#include <cfenv>
#include <cmath>

namespace tavik {

QString ProgressText(qint64 percent) {
  return QStringLiteral("Creating Word Index : ") + QString::number(percent) + u'%';
}

qint64 RoundHalfEven(double value) {
  // nearbyint follows the current rounding mode, which is to-nearest-even unless
  // someone changed it; say so rather than trust it.
  const int previous = std::fegetround();
  if (previous != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(value);
  if (previous != FE_TONEAREST) std::fesetround(previous);
  return static_cast<qint64>(rounded);
}

QString SummaryText(const IndexSummary& s) {
  // Integer division drops the leftover milliseconds: 3725999 ms gives 3725 s, shown as "1:02:05";
  // hours are not padded and do not wrap at 24.
  const qint64 secs = s.msecs / 1000;
  const QString time = QStringLiteral("%1:%2:%3")
                           .arg(secs / 3600)
                           .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(secs % 60, 2, 10, QLatin1Char('0'));
  // Only the indexed count picks a singular or plural noun; the other counts keep fixed wording.
  QString text = QStringLiteral("Word index creation %1: %2 %3 indexed, %4 unchanged, %5 failed")
                     .arg(s.aborted ? QStringLiteral("aborted") : QStringLiteral("completed"))
                     .arg(s.indexed)
                     .arg(s.indexed == 1 ? QStringLiteral("source") : QStringLiteral("sources"))
                     .arg(s.unchanged)
                     .arg(s.failed);
  if (s.removed > 0) text += QStringLiteral(", %1 removed as gone").arg(s.removed);
  return text + QStringLiteral("; ") + time + u'.';
}

// A QDateTime built from a date and time alone is in local time.
QDateTime NeverIndexed() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

}  // namespace tavik
