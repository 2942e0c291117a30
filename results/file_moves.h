// Moving and copying one result file. A move never replaces an existing file and
// never loses one: across file systems it copies, checks the copy's size and
// only then removes the original; any failure removes the partial copy and
// leaves the original where it was. Only regular files are copied or moved.
// FileSystem is the seam tests use to make a step fail (EXDEV, a short copy).
#pragma once

#include <QString>

#include "common/result.h"

namespace tavik {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Renames without replacing: 0, or an errno value (EEXIST when the target
  // exists, EXDEV when the two paths lie on different file systems).
  virtual int RenameNoReplace(const QString& from, const QString& to);
  // Copies a regular file to a path that must not exist yet, keeping its
  // permissions and modification time: 0 or an errno value.
  virtual int CopyNew(const QString& from, const QString& to);
  // Renames, replacing the target: 0 or an errno value.
  virtual int RenameReplace(const QString& from, const QString& to);
  // Size of a regular file (symbolic links followed); -1 for anything else.
  virtual qint64 FileSize(const QString& path);
  virtual bool Remove(const QString& path);
};

// The process's real file system.
FileSystem& RealFileSystem();

// Moves a regular file to `to`, which must not exist.
Status MoveRegularFile(FileSystem& fs, const QString& from, const QString& to);

// Copies a regular file to `to`, replacing a file there; the target is replaced
// at once, so a failed copy leaves an older target as it was.
Status CopyRegularFile(FileSystem& fs, const QString& from, const QString& to);

}  // namespace tavik
