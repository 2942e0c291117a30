// Directory listings as index creation sees them: regular files and real
// directories whose names do not start with ".", in the order the file system
// lists them. Symbolic links to directories are never followed, so a link loop
// cannot make a walk endless; links to regular files count as files.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "common/result.h"

namespace tavik {

enum class EntryKind {
  File,       // a regular file, also when reached through a symbolic link
  Directory,  // a real directory, not a symbolic link
  Other,      // devices, sockets, pipes, dangling or looping links
};

struct DirectoryEntry {
  // The name's text by PathFromBytes: any bytes, UTF-8 or not, name the file again.
  QString name;
  EntryKind kind = EntryKind::Other;
  bool link = false;  // the name is a symbolic link
};

// The entries of dir (a path ending in "/"), "." and ".." and hidden names left
// out. Fails with NotFound or IoError when the directory cannot be opened; an
// error in the middle of the listing keeps the entries read before it.
Result<std::vector<DirectoryEntry>> ListDirectory(const QString& dir);

// The kind of one path by the same rule.
EntryKind KindOfPath(const QString& path);

// What tells that a file changed: its last-modification time (local time, whole
// seconds) and its size in bytes.
struct FileStamp {
  QDateTime modified;
  qint64 size = 0;
};

// The stamp of a file, following links; nullopt when the file cannot be examined
// (gone, unreadable directory).
std::optional<FileStamp> FileStampOf(const QString& path);

}  // namespace tavik
