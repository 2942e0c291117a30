// Telling a file that is gone from a file that is out of reach. A name missing
// below a mount point proves nothing while the file system meant to be mounted
// there is not: an unmounted share, an unplugged volume, a network location of
// the desktop that is closed. The mount tables tell those places apart from a
// directory whose files were deleted: the kernel's table of what is mounted and
// the static table (fstab) of what is meant to be.
#pragma once

#include <QByteArrayView>
#include <QElapsedTimer>
#include <QString>
#include <vector>

#include "common/result.h"
#include "lan/mount_info.h"

namespace tavik {

// Where the system keeps its static mount table.
inline constexpr char kFstabPath[] = "/etc/fstab";

// One line of the static table: "source mountpoint type options [dump [pass]]",
// fields split by blanks or tabs, escapes as in the kernel's table. Corrupt for a
// comment, a blank line or a line of fewer than three fields.
Result<MountEntry> ParseFstabLine(QByteArrayView line);

// Every mount line of the static table at `path`; IoError when it cannot be read.
Result<std::vector<MountEntry>> ReadFstab(const QString& path);

struct MountTables {
  std::vector<MountEntry> mounted;   // the kernel's table
  std::vector<MountEntry> declared;  // the static table
};

// True when `path` lies below a mount point whose file system is missing:
// - a mount point of the static table (not "/", not swap) that is not mounted;
// - a removable volume's place, /media/USER/LABEL or /run/media/USER/LABEL, with
//   nothing mounted there (such places are made at mount and removed after);
// - a network location of the desktop's virtual file system (a directory named
//   like "smb-share:server=nas,share=doc" in its mount) that does not exist now,
//   or any place below /run/user/UID/gvfs while that mount is not there.
bool UnderMissingMount(const QString& path, const MountTables& tables);

// UnderMissingMount over the tables as they are now, read from the two paths
// again when last read more than a second ago (a prune asks once per missing
// file). A table that cannot be read counts as empty.
class MissingMounts {
 public:
  explicit MissingMounts(QString mountInfoPath = QString::fromLatin1(kMountInfoPath),
                         QString fstabPath = QString::fromLatin1(kFstabPath))
      : m_mountInfoPath(std::move(mountInfoPath)), m_fstabPath(std::move(fstabPath)) {}

  bool operator()(const QString& path);

 private:
  QString m_mountInfoPath;
  QString m_fstabPath;
  MountTables m_tables;
  QElapsedTimer m_read;
};

}  // namespace tavik
