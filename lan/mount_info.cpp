// Mount-table parsing. The table is split on single blanks; blanks inside a
// field are always escaped by the kernel, so no field ever holds a raw blank.
#include "lan/mount_info.h"

#include <QFile>
#include <QList>

#include "common/paths.h"

namespace tavik {

namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// True when field[i] opens an escape: a backslash and three octal digits that
// make one byte (the first digit at most 3).
bool IsEscapeAt(QByteArrayView field, qsizetype i) {
  return field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
         IsOctal(field[i + 2]) && IsOctal(field[i + 3]);
}

QList<QByteArrayView> SplitFields(QByteArrayView line) {
  QList<QByteArrayView> fields;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == ' ') {
      if (i > start) fields << line.sliced(start, i - start);
      start = i + 1;
    }
  }
  return fields;
}

}  // namespace

QString DecodeMountField(QByteArrayView field) {
  QByteArray bytes;
  bytes.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    if (IsEscapeAt(field, i)) {
      bytes += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
      i += 3;
    } else {
      bytes += field[i];
    }
  }
  return PathFromBytes(bytes);  // a mount point is a path: its bytes name it
}

Result<MountEntry> ParseMountInfoLine(QByteArrayView line) {
  const QList<QByteArrayView> fields = SplitFields(line);
  // Six fixed fields, any number of optional ones, the "-" separator, then the
  // file system type and the source (the super options may be missing).
  qsizetype dash = -1;
  for (qsizetype i = 6; i < fields.size(); ++i) {
    if (fields[i] == "-") {
      dash = i;
      break;
    }
  }
  if (dash < 0 || dash + 1 >= fields.size())
    return Status::Error(ErrorKind::Corrupt,
                         QStringLiteral("malformed mount table line: ") + QString::fromUtf8(line));
  MountEntry entry;
  entry.root = DecodeMountField(fields[3]);
  entry.mountPoint = DecodeMountField(fields[4]);
  entry.fsType = DecodeMountField(fields[dash + 1]);
  if (dash + 2 < fields.size()) entry.source = DecodeMountField(fields[dash + 2]);
  return entry;
}

Result<std::vector<MountEntry>> ReadMountInfo(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return Status::Error(ErrorKind::IoError,
                         QStringLiteral("cannot read the mount table %1: %2").arg(path, file.errorString()));
  // The kernel's tables report a size of 0, so read to the end rather than by size.
  const QByteArray text = file.readAll();
  std::vector<MountEntry> entries;
  for (const QByteArray& line : text.split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    Result<MountEntry> entry = ParseMountInfoLine(line);
    if (entry) entries.push_back(std::move(*entry));
  }
  return entries;
}

bool IsNetworkMount(const MountEntry& entry) {
  static const QStringList kNetworkTypes{QStringLiteral("cifs"),       QStringLiteral("smb3"),
                                         QStringLiteral("smbfs"),      QStringLiteral("nfs"),
                                         QStringLiteral("nfs4"),       QStringLiteral("fuse.sshfs"),
                                         QStringLiteral("sshfs"),      QStringLiteral("davfs"),
                                         QStringLiteral("fuse.davfs"), QStringLiteral("fuse.davfs2")};
  if (kNetworkTypes.contains(entry.fsType)) return true;
  // The WebDAV file system mounts itself as plain FUSE with the URL as source.
  return entry.fsType == QLatin1String("fuse") &&
         (entry.source.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
          entry.source.startsWith(QLatin1String("https://"), Qt::CaseInsensitive));
}

bool IsGvfsMount(const MountEntry& entry) { return entry.fsType == QLatin1String("fuse.gvfsd-fuse"); }

bool IsGvfsNetworkLocation(const QString& name) {
  static const QStringList kSchemes{QStringLiteral("smb-share:"), QStringLiteral("sftp:"),
                                    QStringLiteral("dav:"),       QStringLiteral("davs:"),
                                    QStringLiteral("nfs:"),       QStringLiteral("ftp:"),
                                    QStringLiteral("ftps:"),      QStringLiteral("afp-volume:")};
  for (const QString& scheme : kSchemes)
    if (name.startsWith(scheme)) return true;
  return false;
}

}  // namespace tavik
