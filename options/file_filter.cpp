// The modification time stands for "created or modified": it is the time the
// file system reports for the content, and the one the indexer compares too.
#include "options/file_filter.h"

#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <limits>

#include "common/native_files.h"
#include "options/extensions.h"

namespace tavik {

namespace {

bool TypePasses(const FilterSettings& filter, const QString& path) {
  for (const QString& ext : filter.extensions)
    if (EndsWithExtension(path, ext)) return true;
  return false;
}

}  // namespace

bool PassesFilter(const FilterSettings& filter, const QString& path, const QStringList& files) {
  if (filter.typeOn && !TypePasses(filter, path)) return false;
  if (!filter.sizeOn && !filter.dateOn) return true;

  if (files.isEmpty()) return true;
  qint64 size = 0;
  QDateTime modified;
  bool dated = true;  // a file without a time lets the date test pass
  for (const QString& file : files) {
    const PathFacts info = StatPath(file);
    if (file.isEmpty() || !info.exists || !IsReadablePath(file)) return true;
    size += info.size;
    const QDateTime& t = info.modified;
    dated = dated && t.isValid();
    if (t.isValid() && (!modified.isValid() || t > modified)) modified = t;
  }
  if (filter.sizeOn && (size < qint64(filter.minKBytes) * 1000 || size > qint64(filter.maxKBytes) * 1000))
    return false;
  if (filter.dateOn && dated) {
    const qint64 d = modified.toSecsSinceEpoch();
    if (d < filter.start.toSecsSinceEpoch() || d > filter.end.toSecsSinceEpoch()) return false;
  }
  return true;
}

bool PassesFilter(const FilterSettings& filter, const QString& path) {
  return PassesFilter(filter, path, QStringList{path});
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
