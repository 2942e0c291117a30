// Everything here goes through QStorageInfo, which answers for any path on a
// volume; a path that does not exist is walked up to its nearest existing
// parent first so that a chosen-but-gone directory still names its volume.
#include "options/volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "common/native_files.h"
#include "common/paths.h"

namespace tavik {

namespace {

QString NearestExisting(const QString& path) {
  QString p = QDir::cleanPath(path);
  // The volume's own classes take UTF-8 paths: a folder whose name is not UTF-8
  // is answered for by its nearest parent that is, on the same volume but for
  // a mount point inside such a folder.
  while (!p.isEmpty() && (HasEscapedBytes(p) || !PathExists(p))) {
    const QString parent = QFileInfo(p).path();
    if (parent == p) return {};
    p = parent;
  }
  return p;
}

}  // namespace

std::vector<Volume> MountedVolumes() {
  std::vector<Volume> out;
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    if (!v.isValid()) continue;
    out.push_back({v.rootPath(), v.name().isEmpty() ? QString::fromUtf8(v.device()) : v.name()});
  }
  return out;
}

bool IsVolumeReady(const QString& root) {
  if (root.isEmpty() || !IsDirectoryPath(root)) return false;
  const QStorageInfo v(root);
  return v.isValid() && v.isReady();
}

QString VolumeRootOf(const QString& path) {
  const QString existing = NearestExisting(path);
  if (existing.isEmpty()) return {};
  const QStorageInfo v(existing);
  return v.isValid() ? WithTrailingSlash(v.rootPath()) : QString();
}

qint64 FreeBytes(const QString& root) {
  if (!IsVolumeReady(root)) return -1;
  const QStorageInfo v(root);
  return v.bytesAvailable();
}

}  // namespace tavik
