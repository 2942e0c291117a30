// The network-resource library: enumerate the shared resources of the network,
// fetch each one's path text by a 0-based index, release. LAN discovery relies
// on nothing else, so tests substitute a scripted library.
#pragma once

#include <QString>
#include <QStringList>

#include "common/result.h"
#include "lan/mount_info.h"

namespace tavik {

class NetworkResourceLibrary {
 public:
  virtual ~NetworkResourceLibrary() = default;
  // Enumerates the resources and returns how many there are; afterwards
  // GetResource(0 .. count - 1) can be asked. A failure means no enumeration.
  virtual Result<int> FindResources() = 0;
  // The path text of resource `index` (0-based). Every text carries one
  // terminating character at its end, which callers drop.
  virtual Result<QString> GetResource(int index) = 0;
  // Releases what FindResources collected.
  virtual void FreeResources() = 0;
};

// The library over the network file systems mounted on this machine: each
// network mount point, in mount-table order, then each network location below a
// desktop virtual-file-system mount, by name. A mount point mounted twice is
// reported once. Texts end in a NUL character.
class MountedShareLibrary final : public NetworkResourceLibrary {
 public:
  explicit MountedShareLibrary(QString mountInfoPath = QString::fromLatin1(kMountInfoPath))
      : m_mountInfoPath(std::move(mountInfoPath)) {}

  Result<int> FindResources() override;
  Result<QString> GetResource(int index) override;
  void FreeResources() override { m_found.clear(); }

 private:
  QString m_mountInfoPath;
  QStringList m_found;
};

// The directories that stand for network shares in a mount table (the
// enumeration behind MountedShareLibrary, without the terminators).
QStringList NetworkSharePaths(const std::vector<MountEntry>& mounts);

}  // namespace tavik
