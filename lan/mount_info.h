// Reading the kernel's mount table (the mountinfo format) and telling network
// file systems from local ones. Pure parsing: the table's path is passed in, so
// tests read a table they wrote themselves.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <vector>

#include "common/result.h"

namespace tavik {

// Where the running process sees its mounts.
inline constexpr char kMountInfoPath[] = "/proc/self/mountinfo";

struct MountEntry {
  QString mountPoint;                  // decoded: "\040" is a blank again
  QString fsType;                      // e.g. "cifs", "nfs4", "fuse.sshfs"
  QString source;                      // e.g. "//server/public", "host:/export"
  QString root = QStringLiteral("/");  // the mounted directory inside its file system
};

// Undoes the kernel's octal escapes ("\040" blank, "\011" tab, "\012" line feed,
// "\134" backslash) on the raw bytes, then reads them as UTF-8. A backslash
// not followed by three octal digits stays as it is.
QString DecodeMountField(QByteArrayView field);

// One line of the table: "id parent major:minor root mountpoint options
// [optional fields...] - fstype source superoptions". Corrupt when the line
// lacks the separator or a field.
Result<MountEntry> ParseMountInfoLine(QByteArrayView line);

// Every well-formed line of the table at `path`, in table order; malformed
// lines are passed over. IoError when the table cannot be read.
Result<std::vector<MountEntry>> ReadMountInfo(const QString& path);

// A file system whose files live on another machine: SMB (cifs, smb3, smbfs),
// NFS (nfs, nfs4), SSHFS and WebDAV (davfs, or a FUSE mount of an http(s) URL).
bool IsNetworkMount(const MountEntry& entry);

// The FUSE mount of the desktop's virtual file system, whose subdirectories are
// the network locations the user opened (e.g. "smb-share:server=nas,share=doc").
bool IsGvfsMount(const MountEntry& entry);

// A subdirectory name of that mount that stands for a network location (SMB,
// SFTP, WebDAV, NFS, FTP, AFP), as opposed to a phone, camera or archive.
bool IsGvfsNetworkLocation(const QString& name);

}  // namespace tavik
