// ProbeSourcePath: stat first, then the listing of the nearest directory that
// exists decides between Absent and Unknown.
#include "lan/source_probe.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace tavik {

namespace {

// Whether a directory can be listed, and whether it holds any entry.
struct Listing {
  bool listable = false;
  bool hasEntries = false;
};

Listing ListingOf(const QString& path) {
  DIR* dir = ::opendir(QFile::encodeName(path).constData());
  if (!dir) return {};
  Listing listing;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      listing.hasEntries = true;
      break;
    }
  }
  listing.listable = listing.hasEntries || errno == 0;
  ::closedir(dir);
  return listing;
}

}  // namespace

PathState ProbeSourcePath(const QString& path, const std::function<bool(const QString&)>& underMissingMount) {
  if (path.isEmpty()) return PathState::Unknown;
  const QByteArray native = QFile::encodeName(path);
  struct stat info;
  if (::stat(native.constData(), &info) == 0) return PathState::Exists;
  const int error = errno;
  if (error == ENOTDIR) return PathState::Absent;
  if (error != ENOENT) return PathState::Unknown;
  // Below a mount point whose file system is not there, the names are missing
  // because the share or the volume is, not the files.
  if (underMissingMount && underMissingMount(path)) return PathState::Unknown;
  // The file's own directory, when it exists and can be listed, says the file is
  // gone, even when it is empty now. A missing directory means something only when
  // the nearest directory above it that exists can be listed and holds entries: a
  // deleted folder takes its sources with it, while an empty directory up there may
  // be the mount point of a share mounted by hand, and an unreadable one says
  // nothing about the files.
  QString ancestor = path;
  while (ancestor.size() > 1 && ancestor.endsWith(QLatin1Char('/'))) ancestor.chop(1);
  for (bool ownDirectory = true;; ownDirectory = false) {
    const QString parent = QFileInfo(ancestor).absolutePath();
    if (parent == ancestor) return PathState::Unknown;
    ancestor = parent;
    if (::stat(QFile::encodeName(ancestor).constData(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return PathState::Absent;
      const Listing listing = ListingOf(ancestor);
      if (!listing.listable) return PathState::Unknown;
      return ownDirectory || listing.hasEntries ? PathState::Absent : PathState::Unknown;
    }
    if (errno != ENOENT) return PathState::Unknown;
  }
}

}  // namespace tavik
