// Names for sources that mean the same file on every workstation sharing one
// word index, made from this machine's mount table and host name:
//   a file on an SMB share   //server/share/dir/file   server and share in lower case
//   a file on an NFS export  server:/export/dir/file   server in lower case
//   anything else            file://host/local/path    this host's name, in lower case
// The last is the file URI of a path on a named host, so no other workstation
// takes it for its own; it cannot be confused with an NFS name, whose path never
// begins with "//" (runs of slashes are made one). Names are not percent-encoded:
// they are compared, not handed to anything that parses URLs. Other network file
// systems (SSHFS, WebDAV) get the host-tagged form: their names cannot be told
// apart reliably, and a source only one workstation can decide about is safe.
// The part of a share's mount below the share (a sub-directory mounted, or
// bind-mounted) is part of the name, so /mnt/sub on one workstation and
// /mnt/share/sub on another give one name.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "common/shared_index.h"
#include "lan/mount_info.h"

namespace tavik {

enum class ShareKind { None, Smb, Nfs };

// A share's name split in two: the head ("//server/share" or "server:", in the
// case names are stored) and the path below it ("" or "/dir/sub").
struct ShareName {
  ShareKind kind = ShareKind::None;
  QString head;
  QString path;
};

// A mount table with the name of each share's mounted directory worked out once.
class NamedMounts {
 public:
  NamedMounts() = default;
  explicit NamedMounts(std::vector<MountEntry> mounts);
  // See StoredSourceName and LocalSourcePath.
  QString StoredName(const QString& localPath, const QString& host) const;
  std::optional<QString> LocalPath(const QString& storedName, const QString& host) const;

 private:
  qsizetype HoldingMount(const QString& path) const;

  std::vector<MountEntry> m_mounts;
  std::vector<ShareName> m_bases;  // per mount; kind None for no share
};

// The stored name of a local path (made absolute and clean; a trailing "/" is
// kept). The deepest mount point that holds the path decides; of two mounts on
// one point, the later in the table (the one on top).
QString StoredSourceName(const QString& localPath, const std::vector<MountEntry>& mounts,
                         const QString& host);

// This workstation's path for a stored name: this host's own local path, or the
// path below a mount of that share (or export) here. Nothing when the share is
// not mounted here, the name is another host's, or is no name of the forms above.
// A path hidden by a mount on top of it here is not taken either.
std::optional<QString> LocalSourcePath(const QString& storedName, const std::vector<MountEntry>& mounts,
                                       const QString& host);

// The mounts plus, for each mount of the desktop's virtual file system, the SMB
// shares it holds open (its sub-directories "smb-share:server=nas,share=docs"),
// each as a mount of its own, so their files get the share's name too.
std::vector<MountEntry> WithGvfsShares(std::vector<MountEntry> mounts);

// This machine's host name in lower case (a fixed machine id when it has none).
QString ThisHostName();

// Whether this user may read the path (the effective ids, as an open would).
bool ReadableByThisUser(const QString& path);

// The view of a shared index from this workstation: the mount table read from
// `mountTable` (at construction and at each Refresh, with the desktop's open SMB
// locations), the host name, and the access probe, each replaceable for tests.
class WorkstationSources final : public SharedIndexView {
 public:
  using AccessProbe = std::function<bool(const QString&)>;
  explicit WorkstationSources(QString mountTable = QString::fromLatin1(kMountInfoPath),
                              QString host = ThisHostName(), AccessProbe mayRead = ReadableByThisUser);

  QString StoredName(const QString& localPath) const override;
  std::optional<QString> LocalPath(const QString& storedName) const override;
  bool MayRead(const QString& localPath) const override { return m_mayRead(localPath); }
  // A table that cannot be read leaves the last one read in place.
  void Refresh() override;

  const QString& Host() const { return m_host; }

 private:
  QString m_mountTable;
  QString m_host;
  AccessProbe m_mayRead;
  NamedMounts m_mounts;
};

}  // namespace tavik
