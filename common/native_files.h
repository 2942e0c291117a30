// The file system reached through a path's own bytes (PathBytes), so a name that
// is not UTF-8 is opened, examined, renamed and removed like any other. The
// toolkit's file classes encode a path text as UTF-8 and would name another file
// (or none) for such a name; every access to a user's file goes through here.
#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

#include "common/result.h"

namespace tavik {

// What stat(2) tells of a path, links followed. exists is false when the path
// cannot be examined at all (gone, or a directory on the way is unreadable).
struct PathFacts {
  bool exists = false;
  bool isFile = false;       // a regular file
  bool isDirectory = false;  // a directory
  qint64 size = 0;
  QDateTime modified;  // local time, whole seconds
};
PathFacts StatPath(const QString& path);
bool PathExists(const QString& path);
bool IsRegularFile(const QString& path);
bool IsDirectoryPath(const QString& path);
// access(2) for reading.
bool IsReadablePath(const QString& path);
// The path with links and "." and ".." resolved (realpath(3)); "" when it does
// not exist.
QString CanonicalPath(const QString& path);

// Opens file on path in mode (ReadOnly, WriteOnly, ReadWrite; Truncate and Append
// as the toolkit takes them; writing creates the file with mode 0666 less the
// umask). The file owns the descriptor and closes it; its fileName() stays empty.
// Fails with NotFound or IoError: "PATH: cannot be opened: REASON".
Status OpenFile(QFile& file, const QString& path, QIODevice::OpenMode mode);

// unlink(2); true when the file is gone.
bool RemoveFile(const QString& path);
// rename(2), replacing a file at to; 0 or the errno.
int RenamePath(const QString& from, const QString& to);
// Copies from's bytes to a new file to (never replacing one: EEXIST) and gives it
// from's permissions and modification time; 0 or the errno. A failed copy leaves no file at to.
int CopyToNewFile(const QString& from, const QString& to);
// mkdir -p; true when the directory exists afterwards.
bool MakeDirectories(const QString& dir);

// The strerror text of an errno value.
QString ErrorText(int error);

}  // namespace tavik
