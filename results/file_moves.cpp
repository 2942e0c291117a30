// File moves over rename(2) with RENAME_NOREPLACE, and the copy fallback.
#include "results/file_moves.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/native_files.h"
#include "common/paths.h"

namespace tavik {

namespace {

QByteArray Native(const QString& path) { return PathBytes(path); }

Status Failed(const QString& what, const QString& path, int error) {
  return Status::Error(ErrorKind::IoError,
                       what + QStringLiteral(" ") + path + QStringLiteral(": ") + ErrorText(error));
}

// A name beside the target for a copy under way.
QString PartName(const QString& target) {
  // The process id and a counter make part names differ between copies under way, and the leading
  // dot hides the file: "/d/x.txt" becomes "/d/.x.txt.tavik-<pid>-1".
  static int counter = 0;
  const QFileInfo info(target);
  return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".tavik-") +
         QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') + QString::number(++counter);
}

}  // namespace

int FileSystem::RenameNoReplace(const QString& from, const QString& to) {
  const QByteArray a = Native(from), b = Native(to);
  // RENAME_NOREPLACE makes the existence check and the rename one step.
  if (renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return 0;
  // Other errors, such as EEXIST or EXDEV, are returned as they are.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: test first, then rename.
  struct stat st;
  // lstat makes a symbolic link at the target count as existing, even a dangling one.
  if (lstat(b.constData(), &st) == 0) return EEXIST;
  return std::rename(a.constData(), b.constData()) == 0 ? 0 : errno;
}

int FileSystem::CopyNew(const QString& from, const QString& to) { return CopyToNewFile(from, to); }

int FileSystem::RenameReplace(const QString& from, const QString& to) {
  return std::rename(Native(from).constData(), Native(to).constData()) == 0 ? 0 : errno;
}

qint64 FileSystem::FileSize(const QString& path) {
  const PathFacts info = StatPath(path);
  // Directories and other non-files give -1, which callers take as not a regular file.
  return info.isFile ? info.size : -1;
}

bool FileSystem::Remove(const QString& path) { return RemoveFile(path); }

FileSystem& RealFileSystem() {
  // One shared instance, since FileSystem keeps no state.
  static FileSystem fs;
  return fs;
}

Status MoveRegularFile(FileSystem& fs, const QString& from, const QString& to) {
  const qint64 size = fs.FileSize(from);
  if (size < 0) return Status::Error(ErrorKind::Invalid, from + QStringLiteral(": not a regular file"));
  const int renamed = fs.RenameNoReplace(from, to);
  if (renamed == 0) return Status::Ok();
  // Only EXDEV falls back to copying; EEXIST and other errors fail with the original untouched.
  if (renamed != EXDEV) return Failed(QStringLiteral("move to"), to, renamed);
  const int copied = fs.CopyNew(from, to);
  if (copied != 0) {
    // EEXIST: someone else's file, never ours to remove.
    if (copied != EEXIST) fs.Remove(to);
    return Failed(QStringLiteral("copy to"), to, copied);
  }
  // A copy reported as done but of another size still fails, and the original is kept.
  if (fs.FileSize(to) != size) {
    fs.Remove(to);
    return Status::Error(ErrorKind::IoError, to + QStringLiteral(": the copy is incomplete"));
  }
  if (!fs.Remove(from)) {
    // Removing the copy keeps a failed move from leaving the file in both places.
    fs.Remove(to);
    return Status::Error(ErrorKind::IoError, from + QStringLiteral(": cannot remove the moved original"));
  }
  return Status::Ok();
}

Status CopyRegularFile(FileSystem& fs, const QString& from, const QString& to) {
  if (fs.FileSize(from) < 0)
    return Status::Error(ErrorKind::Invalid, from + QStringLiteral(": not a regular file"));
  // Copying to a part file and then renaming over the target means `to` holds either the old file
  // or the whole new one.
  const QString part = PartName(to);
  if (const int copied = fs.CopyNew(from, part); copied != 0) {
    fs.Remove(part);
    return Failed(QStringLiteral("copy to"), to, copied);
  }
  if (const int renamed = fs.RenameReplace(part, to); renamed != 0) {
    fs.Remove(part);
    return Failed(QStringLiteral("copy to"), to, renamed);
  }
  return Status::Ok();
}

}  // namespace tavik
