// The search starts one character before the place where `ext` would end the
// path, which is what lets one trailing character follow the extension.
#include "options/extensions.h"

namespace tavik {

bool EndsWithExtension(const QString& path, const QString& ext) {
  const qsizetype from = path.size() - ext.size() - 1;  // 0-based start of the search
  if (from < 0) return false;
  return path.indexOf(ext, from, Qt::CaseInsensitive) >= 0;
}

bool ContainsExtension(const QString& name, const QString& ext) {
  return !name.isEmpty() && name.contains(ext, Qt::CaseSensitive);
}

bool ContainsAnyExtension(const QString& name, const QStringList& extensions) {
  for (const QString& ext : extensions)
    if (ContainsExtension(name, ext)) return true;
  return false;
}

}  // namespace tavik
