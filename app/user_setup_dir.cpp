/*
 * Computes the per-user setup directory from the environment and fills it with the read-only
 * stores. UserSetupDir and InstalledStoreDirs only build paths. PrepareSetupDir makes the
 * directory; then, for each of the stop-word and thesaurus stores it lacks, it walks the candidate
 * directories in order. It copies from the first one holding a regular file, through CopyReadOnly.
 * CopyReadOnly writes a file named after the process, strips its write permission and renames it
 * into place.
 */
#include "app/user_setup_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/native_files.h"
#include "common/paths.h"
#include "storage/stop_words_store.h"
#include "storage/thesaurus_store.h"

namespace tavik {

QString UserSetupDir(const QProcessEnvironment& env) {
  QString base = env.value(QStringLiteral("XDG_DATA_HOME"));
  // Example: XDG_DATA_HOME "relative/data" with HOME "/home/me" gives
  // "/home/me/.local/share/tavik/". When HOME is unset, QDir::homePath() is used.
  if (base.isEmpty() || QDir::isRelativePath(base)) {
    const QString home = env.value(QStringLiteral("HOME"), QDir::homePath());
    base = home + QStringLiteral("/.local/share");
  }
  // cleanPath drops a trailing slash of the base, so "/data/me/" also gives "/data/me/tavik/".
  return WithTrailingSlash(QDir::cleanPath(base + QStringLiteral("/tavik")));
}

QStringList InstalledStoreDirs(const QString& programDir) {
  // cleanPath resolves "..": "/usr/local/bin" gives "/usr/local/share/tavik/stores" and
  // "/usr/local/data".
  return {QDir::cleanPath(programDir + QStringLiteral("/../share/tavik/stores")),
          QDir::cleanPath(programDir + QStringLiteral("/../data"))};
}

namespace {

Status CopyReadOnly(const QString& from, const QString& to) {
  // Copied under a name of this process and renamed, so a program starting at the
  // same moment never opens half a store; when it won the race, its copy stays.
  const QString part = to + QStringLiteral(".part-") + QString::number(QCoreApplication::applicationPid());
  QFile::remove(part);
  if (!QFile::copy(from, part)) {
    QFile::remove(part);
    return Status::Error(ErrorKind::IoError,
                         QStringLiteral("Cannot copy ") + from + QStringLiteral(" to ") + to);
  }
  QFile::setPermissions(part, QFile::permissions(part) & ~(QFile::WriteOwner | QFile::WriteUser |
                                                           QFile::WriteGroup | QFile::WriteOther));
  // QFile::rename does not overwrite. If the target appeared meanwhile, the rename fails, the part
  // file is dropped and the existing target counts as success.
  if (!QFile::rename(part, to)) {
    QFile::remove(part);
    if (!PathExists(to)) return Status::Error(ErrorKind::IoError, QStringLiteral("Cannot make ") + to);
  }
  return Status::Ok();
}

}  // namespace

Status PrepareSetupDir(const QString& setupDir, const QStringList& storeDirs) {
  if (!QDir().mkpath(setupDir))
    return Status::Error(ErrorKind::IoError, QStringLiteral("Cannot make the setup directory ") + setupDir);
  for (const char* store : {kStopWordsFileName, kThesaurusFileName}) {
    const QString target = WithTrailingSlash(setupDir) + QLatin1String(store);
    if (PathExists(target)) continue;
    for (const QString& dir : storeDirs) {
      const QString source = WithTrailingSlash(dir) + QLatin1String(store);
      // Missing directories and non-regular entries are skipped; the next candidate is tried.
      if (!IsRegularFile(source)) continue;
      if (Status copied = CopyReadOnly(source, target); !copied.ok()) return copied;
      break;
    }
  }
  return Status::Ok();
}

}  // namespace tavik
