// Texts of the about box.
#include "ui/about_text.h"

namespace tavik {

QString AboutCaption(const QString& title) { return QStringLiteral("About ") + title; }

QString VersionLabel(ProgramVersion version) {
  return QStringLiteral("Version %1.%2.%3").arg(version.major).arg(version.minor).arg(version.revision);
}

}  // namespace tavik
