// The modification time stands for "created or modified": it is the time the
// file system reports for the content, and the one the indexer compares too.
#include "options/file_filter.h"

#include "options/extensions.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <limits>

namespace tavik {

namespace {

bool TypePasses(const FilterSettings& filter, const QString& path) {
  for (const QString& ext : filter.extensions)
    if (EndsWithExtension(path, ext)) return true;
  return false;
}

}  // namespace

bool PassesFilter(const FilterSettings& filter, const QString& path) {
  if (filter.typeOn && !TypePasses(filter, path)) return false;
  if (!filter.sizeOn && !filter.dateOn) return true;

  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists() || !info.isReadable()) return true;
  if (filter.sizeOn) {
    const qint64 size = info.size();
    if (size < qint64(filter.minKBytes) * 1000 || size > qint64(filter.maxKBytes) * 1000) return false;
  }
  if (filter.dateOn) {
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) return true;
    const qint64 d = modified.toSecsSinceEpoch();
    if (d < filter.start.toSecsSinceEpoch() || d > filter.end.toSecsSinceEpoch()) return false;
  }
  return true;
}

std::optional<qint32> ParseKBytes(const QString& text) {
  bool ok = false;
  double value = QLocale().toDouble(text.trimmed(), &ok);
  if (!ok) value = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  const double rounded = std::nearbyint(value);  // the default rounding mode: half to even
  if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
    return std::nullopt;
  return qint32(rounded);
}

}  // namespace tavik
