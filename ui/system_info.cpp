// Finding the system-information program. Only executable files count, so a
// stale entry without the execute bit is not offered.
#include "ui/system_info.h"

#include <QDir>
#include <QStandardPaths>

namespace tavik {

const QStringList& SystemInfoPrograms() {
  static const QStringList kPrograms{QStringLiteral("hardinfo"), QStringLiteral("hardinfo2"),
                                     QStringLiteral("kinfocenter"), QStringLiteral("gnome-system-monitor")};
  return kPrograms;
}

QStringList SearchPathDirs(const QString& pathValue) {
  return pathValue.split(QDir::listSeparator(), Qt::SkipEmptyParts);
}

QString FindSystemInfoProgram(const QStringList& dirs) {
  if (dirs.isEmpty()) return {};  // an empty list would mean the system's path
  for (const QString& program : SystemInfoPrograms()) {
    const QString found = QStandardPaths::findExecutable(program, dirs);
    if (!found.isEmpty()) return found;
  }
  return {};
}

}  // namespace tavik
