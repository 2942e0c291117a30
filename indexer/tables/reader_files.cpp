// File-system helpers shared by the table readers: which files of a directory
// are tables, where a table's memo file is, and when a table last changed.
#include <QFileInfo>
#include <algorithm>

#include "common/directory_listing.h"
#include "common/native_files.h"
#include "common/paths.h"
#include "indexer/tables/readers_p.h"

namespace tavik {

QDateTime LatestModification(std::initializer_list<QString> paths) {
  QDateTime latest;
  for (const QString& p : paths) {
    if (p.isEmpty()) continue;
    const PathFacts facts = StatPath(p);
    if (!facts.exists) continue;
    const QDateTime& t = facts.modified;
    if (!latest.isValid() || t > latest) latest = t;
  }
  return latest;
}

QStringList TableFilesIn(const QString& dir, const QString& suffix) {
  QStringList out;
  Result<std::vector<DirectoryEntry>> entries = ListDirectory(WithTrailingSlash(dir));
  if (!entries) return out;
  for (const DirectoryEntry& e : *entries) {
    if (e.kind != EntryKind::File || e.link) continue;
    if (QFileInfo(e.name).suffix().compare(suffix, Qt::CaseInsensitive) != 0) continue;
    out << e.name;
  }
  // Case-insensitive first so "Films" and "films" sit together; the exact
  // comparison breaks ties, keeping the order total.
  std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
  return out;
}

QString CompanionFile(const QString& tableFile, std::initializer_list<const char*> suffixes) {
  const QFileInfo info(tableFile);  // the name's parts only: the disk is reached through PathBytes
  const QString dir = info.path() + u'/';
  const QString base = info.completeBaseName();
  // Try the usual spellings first, then any case.
  for (const char* s : suffixes) {
    const QString lower = QString::fromLatin1(s);
    for (const QString& candidate : {lower, lower.toUpper()}) {
      const QString path = dir + base + QLatin1Char('.') + candidate;
      if (IsRegularFile(path)) return path;
    }
  }
  Result<std::vector<DirectoryEntry>> entries = ListDirectory(dir);
  if (!entries) return QString();
  for (const DirectoryEntry& entry : *entries) {
    if (entry.kind != EntryKind::File) continue;
    const QFileInfo e(entry.name);
    if (e.completeBaseName() != base) continue;
    for (const char* s : suffixes)
      if (e.suffix().compare(QLatin1String(s), Qt::CaseInsensitive) == 0) return dir + entry.name;
  }
  return QString();
}

QString MemoFileOf(const QString& tableFile) {
  const QString suffix = QFileInfo(tableFile).suffix();
  if (suffix.compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
    return CompanionFile(tableFile, {"dbt", "fpt"});
  if (suffix.compare(QLatin1String("db"), Qt::CaseInsensitive) == 0) return CompanionFile(tableFile, {"mb"});
  return QString();
}

QString TableFileNamed(const QString& dir, const QString& suffix, const QString& table) {
  const QStringList files = TableFilesIn(dir, suffix);
  for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive})
    for (const QString& file : files)
      if (QFileInfo(file).completeBaseName().compare(table, cs) == 0) return dir + file;
  return QString();
}

Status CorruptStatus(const QString& where, const QString& what) {
  return Status::Error(ErrorKind::Corrupt, where + QStringLiteral(": ") + what);
}

Status IoStatus(const QString& where, const QString& what) {
  return Status::Error(ErrorKind::IoError, where + QStringLiteral(": ") + what);
}

}  // namespace tavik
