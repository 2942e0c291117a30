// The program's own file names; see program_files.h.
#include "common/program_files.h"

namespace tavik {

bool IsProgramFileName(const QString& name) {
  // These three must match exactly; they take no journal or ".part" suffix.
  for (const char* file : {kSetupDirLockName, kLogFileName, kSchemaFileName})
    if (name == QLatin1String(file)) return true;
  for (const char* store : {kWordIndexFileName, kPersonalFileName, kStopWordsFileName, kThesaurusFileName}) {
    const QLatin1String storeName(store);
    if (!name.startsWith(storeName)) continue;
    QStringView rest = QStringView(name).mid(storeName.size());
    // ".part" is five characters long. What follows it must pass the suffix test below, so
    // "WordIndex.mdb.part-wal" matches while "WordIndex.mdb.bak" does not.
    if (rest.startsWith(QLatin1String(".part"))) rest = rest.mid(5);
    if (rest.isEmpty() || rest == QLatin1String("-wal") || rest == QLatin1String("-shm") ||
        rest == QLatin1String("-journal"))
      return true;
  }
  return false;
}

}  // namespace tavik
