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

QDateTime NeverIndexed() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

}  // namespace tavik
