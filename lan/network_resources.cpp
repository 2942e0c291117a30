// Network shares as the mount table shows them. Desktop virtual-file-system
// locations are not separate mounts: they are subdirectories of one FUSE mount,
// so that mount is listed (a listing that fails adds nothing).
#include "lan/network_resources.h"

#include <QDir>

namespace tavik {

QStringList NetworkSharePaths(const std::vector<MountEntry>& mounts) {
  QStringList paths;
  auto add = [&paths](const QString& path) {
    if (!path.isEmpty() && !paths.contains(path)) paths << path;
  };
  for (const MountEntry& m : mounts)
    if (IsNetworkMount(m)) add(m.mountPoint);
  for (const MountEntry& m : mounts) {
    if (!IsGvfsMount(m)) continue;
    const QDir root(m.mountPoint);
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names)
      if (IsGvfsNetworkLocation(name)) add(root.filePath(name));
  }
  return paths;
}

Result<int> MountedShareLibrary::FindResources() {
  Result<std::vector<MountEntry>> mounts = ReadMountInfo(m_mountInfoPath);
  if (!mounts) return mounts.status();
  m_found = NetworkSharePaths(*mounts);
  return static_cast<int>(m_found.size());
}

Result<QString> MountedShareLibrary::GetResource(int index) {
  if (index < 0 || index >= m_found.size())
    return Status::Error(ErrorKind::Invalid, QStringLiteral("no LAN resource number %1").arg(index));
  return m_found[index] + QChar(u'\0');
}

}  // namespace tavik
