#include "common/paths.h"

#include <QDir>

namespace tavik {

QString WithTrailingSlash(const QString& dir) {
  return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

QString StartupDirectory() { return QDir::currentPath() + QLatin1Char('/'); }

}  // namespace tavik
