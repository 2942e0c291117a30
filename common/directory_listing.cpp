// Listings through readdir: the entry type the file system reports spares a
// stat per entry; only links and file systems that report no type cost one.
#include "common/directory_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "common/native_files.h"
#include "common/paths.h"

namespace tavik {
namespace {

EntryKind KindOfNative(const char* path, unsigned char type) {
  struct stat info;
  if (type == DT_REG) return EntryKind::File;
  if (type == DT_DIR) return EntryKind::Directory;
  if (type == DT_UNKNOWN) {
    if (::lstat(path, &info) != 0) return EntryKind::Other;
    if (S_ISDIR(info.st_mode)) return EntryKind::Directory;
    if (S_ISREG(info.st_mode)) return EntryKind::File;
    if (!S_ISLNK(info.st_mode)) return EntryKind::Other;
  } else if (type != DT_LNK) {
    return EntryKind::Other;
  }
  // A link: followed only to a regular file.
  if (::stat(path, &info) != 0) return EntryKind::Other;
  return S_ISREG(info.st_mode) ? EntryKind::File : EntryKind::Other;
}

}  // namespace

Result<std::vector<DirectoryEntry>> ListDirectory(const QString& dir) {
  const QByteArray native = PathBytes(dir);
  DIR* handle = ::opendir(native.constData());
  if (!handle) {
    const int error = errno;
    return Status::Error(error == ENOENT ? ErrorKind::NotFound : ErrorKind::IoError,
                         dir + QStringLiteral(": ") + ErrorText(error));
  }
  std::vector<DirectoryEntry> entries;
  QByteArray path = native;
  if (!path.endsWith('/')) path += '/';
  const qsizetype prefix = path.size();
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(handle);
    if (!e) break;
    if (e->d_name[0] == '.') continue;  // ".", ".." and hidden names
    path.truncate(prefix);
    path += e->d_name;
    DirectoryEntry entry;
    entry.name = PathFromBytes(e->d_name);
    unsigned char type = e->d_type;
    struct stat info;
    if (type == DT_UNKNOWN && ::lstat(path.constData(), &info) == 0) type = IFTODT(info.st_mode);
    entry.kind = KindOfNative(path.constData(), type);
    entry.link = type == DT_LNK;
    entries.push_back(std::move(entry));
  }
  ::closedir(handle);
  return entries;
}

EntryKind KindOfPath(const QString& path) {
  // A trailing "/" would make lstat follow a link to a directory.
  QByteArray native = PathBytes(path);
  while (native.size() > 1 && native.endsWith('/')) native.chop(1);
  return KindOfNative(native.constData(), DT_UNKNOWN);
}

std::optional<FileStamp> FileStampOf(const QString& path) {
  const PathFacts facts = StatPath(path);
  if (!facts.exists) return std::nullopt;
  return FileStamp{facts.modified, facts.size};
}

}  // namespace tavik
