// Stored names of sources from the mount table. A share's mount gives a base
// name (its head, "//server/share" or "server:", and the path of the mounted
// directory inside the share); a path below the mount point is that base plus
// the rest of the path.
#include "lan/source_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QSysInfo>
#include <QUrl>

namespace tavik {

namespace {

const QLatin1String kHostPrefix("file://");

ShareKind KindOf(const MountEntry& mount) {
  const QString& type = mount.fsType;
  if (type == QLatin1String("cifs") || type == QLatin1String("smb3") || type == QLatin1String("smbfs"))
    return ShareKind::Smb;
  if (type == QLatin1String("nfs") || type == QLatin1String("nfs4")) return ShareKind::Nfs;
  return ShareKind::None;
}

Qt::CaseSensitivity CaseOf(ShareKind kind) {
  // SMB servers compare names without case; NFS exports are paths of a Unix server.
  return kind == ShareKind::Smb ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// "/a//b/" -> "/a/b"; "" for the root, so a base and a rest join with no doubled slash.
QString CleanInnerPath(const QString& path) {
  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return parts.isEmpty() ? QString() : QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

// The head and path of a share's name ("//Srv/Docs/x", "srv:/export/x"); None
// when the text is no share name.
ShareName SplitShareName(QString text, ShareKind kind) {
  ShareName name;
  if (kind == ShareKind::Smb) {
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!text.startsWith(QLatin1String("//"))) return name;
    const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 2) return name;
    name.head = QLatin1String("//") + parts[0].toLower() + QLatin1Char('/') + parts[1].toLower();
    name.path = CleanInnerPath(QStringList(parts.mid(2)).join(QLatin1Char('/')));
  } else if (kind == ShareKind::Nfs) {
    const qsizetype colon = text.indexOf(QLatin1String(":/"));
    if (colon <= 0) return name;
    name.head = text.left(colon).toLower() + QLatin1Char(':');
    name.path = CleanInnerPath(text.mid(colon + 1));
  } else {
    return name;
  }
  name.kind = kind;
  return name;
}

// The name of a mount's own directory. The kernel names the mounted directory
// twice for some mounts: in the source (a share mounted from a sub-directory)
// and in the root field (a bind mount of a sub-directory, or the export path of
// an NFS mount). A root that repeats the source's path is the same directory.
ShareName MountBase(const MountEntry& mount) {
  ShareName base = SplitShareName(mount.source, KindOf(mount));
  if (base.kind == ShareKind::None) return base;
  const QString root = CleanInnerPath(mount.root);
  if (root.isEmpty()) return base;
  const Qt::CaseSensitivity cs = CaseOf(base.kind);
  if (base.path.isEmpty() || root.compare(base.path, cs) == 0 ||
      root.startsWith(base.path + QLatin1Char('/'), cs))
    base.path = root;
  else
    base.path += root;
  return base;
}

// The path's own text when it is absolute, else against the working directory;
// dots and doubled slashes resolved. No file-system access.
QString AbsoluteClean(const QString& path) {
  return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

bool Covers(const QString& mountPoint, const QString& path) {
  return mountPoint == QLatin1String("/") || path == mountPoint ||
         (path.startsWith(mountPoint) && path[mountPoint.size()] == QLatin1Char('/'));
}

// The path below the mount point ("" or "/dir/file").
QString RestBelow(const QString& mountPoint, const QString& path) {
  return mountPoint == QLatin1String("/") ? (path == mountPoint ? QString() : path)
                                          : path.mid(mountPoint.size());
}

QString WithTrailingSlashOf(const QString& original, QString name) {
  if (original.size() > 1 && original.endsWith(QLatin1Char('/')) && !name.endsWith(QLatin1Char('/')))
    name += QLatin1Char('/');
  return name;
}

}  // namespace

NamedMounts::NamedMounts(std::vector<MountEntry> mounts) : m_mounts(std::move(mounts)) {
  m_bases.reserve(m_mounts.size());
  for (const MountEntry& mount : m_mounts) m_bases.push_back(MountBase(mount));
}

// The deepest mount point that holds the path, the later of equals; -1 for none.
qsizetype NamedMounts::HoldingMount(const QString& path) const {
  qsizetype best = -1;
  for (qsizetype i = 0; i < qsizetype(m_mounts.size()); ++i) {
    const QString& point = m_mounts[size_t(i)].mountPoint;
    if (Covers(point, path) && (best < 0 || point.size() >= m_mounts[size_t(best)].mountPoint.size()))
      best = i;
  }
  return best;
}

QString NamedMounts::StoredName(const QString& localPath, const QString& host) const {
  const QString path = AbsoluteClean(localPath);
  const qsizetype at = HoldingMount(path);
  const ShareName base = at < 0 ? ShareName() : m_bases[size_t(at)];
  QString name;
  if (base.kind == ShareKind::None) {
    name = kHostPrefix + host.toLower() + path;
  } else {
    const QString inner = base.path + RestBelow(m_mounts[size_t(at)].mountPoint, path);
    name = base.head + (inner.isEmpty() && base.kind == ShareKind::Nfs ? QStringLiteral("/") : inner);
  }
  return WithTrailingSlashOf(localPath, name);
}

std::optional<QString> NamedMounts::LocalPath(const QString& storedName, const QString& host) const {
  if (storedName.startsWith(kHostPrefix)) {
    const QString rest = storedName.mid(kHostPrefix.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash <= 0 || rest.left(slash).compare(host, Qt::CaseInsensitive) != 0) return std::nullopt;
    return rest.mid(slash);
  }
  const ShareKind kind = storedName.startsWith(QLatin1String("//")) ? ShareKind::Smb : ShareKind::Nfs;
  const ShareName name = SplitShareName(storedName, kind);
  if (name.kind == ShareKind::None) return std::nullopt;
  const Qt::CaseSensitivity cs = CaseOf(kind);
  std::optional<QString> found;
  qsizetype foundDepth = -1;
  for (size_t i = 0; i < m_mounts.size(); ++i) {
    const ShareName& base = m_bases[i];
    if (base.kind != kind || base.head != name.head) continue;
    if (!(name.path.compare(base.path, cs) == 0 || base.path.isEmpty() ||
          name.path.startsWith(base.path + QLatin1Char('/'), cs)))
      continue;
    const QString& point = m_mounts[i].mountPoint;
    const QString rest = name.path.mid(base.path.size());
    QString local = point == QLatin1String("/") ? (rest.isEmpty() ? point : rest) : point + rest;
    // An export's root keeps the mount point's own spelling (its name always ends in "/").
    if (!name.path.isEmpty()) local = WithTrailingSlashOf(storedName, local);
    // Another mount on top of that path here (a deeper one, or a later one on the
    // same point) hides the share's file: the path would name something else.
    if (HoldingMount(AbsoluteClean(local)) != qsizetype(i)) continue;
    if (base.path.size() > foundDepth) {
      found = local;
      foundDepth = base.path.size();
    }
  }
  return found;
}

QString StoredSourceName(const QString& localPath, const std::vector<MountEntry>& mounts,
                         const QString& host) {
  return NamedMounts(mounts).StoredName(localPath, host);
}

std::optional<QString> LocalSourcePath(const QString& storedName, const std::vector<MountEntry>& mounts,
                                       const QString& host) {
  return NamedMounts(mounts).LocalPath(storedName, host);
}

std::vector<MountEntry> WithGvfsShares(std::vector<MountEntry> mounts) {
  const qsizetype count = qsizetype(mounts.size());
  for (qsizetype i = 0; i < count; ++i) {
    if (!IsGvfsMount(mounts[size_t(i)])) continue;
    const QString point = mounts[size_t(i)].mountPoint;
    for (const QString& entry : QDir(point).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (!entry.startsWith(QLatin1String("smb-share:"))) continue;
      QString server, share;
      for (const QString& pair : entry.mid(10).split(QLatin1Char(','))) {
        const QString value = QUrl::fromPercentEncoding(pair.section(QLatin1Char('='), 1).toUtf8());
        if (pair.startsWith(QLatin1String("server="))) server = value;
        if (pair.startsWith(QLatin1String("share="))) share = value;
      }
      if (server.isEmpty() || share.isEmpty()) continue;
      MountEntry location{point + QLatin1Char('/') + entry, QStringLiteral("cifs"),
                          QLatin1String("//") + server + QLatin1Char('/') + share};
      mounts.push_back(std::move(location));
    }
  }
  return mounts;
}

QString ThisHostName() {
  const QString host = QSysInfo::machineHostName().toLower();
  return host.isEmpty() ? QStringLiteral("machine-") + QString::fromLatin1(QSysInfo::machineUniqueId())
                        : host;
}

bool ReadableByThisUser(const QString& path) {
  return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK, AT_EACCESS) == 0;
}

WorkstationSources::WorkstationSources(QString mountTable, QString host, AccessProbe mayRead)
    : m_mountTable(std::move(mountTable)), m_host(host.toLower()), m_mayRead(std::move(mayRead)) {
  Refresh();
}

QString WorkstationSources::StoredName(const QString& localPath) const {
  return m_mounts.StoredName(localPath, m_host);
}

std::optional<QString> WorkstationSources::LocalPath(const QString& storedName) const {
  return m_mounts.LocalPath(storedName, m_host);
}

void WorkstationSources::Refresh() {
  Result<std::vector<MountEntry>> mounts = ReadMountInfo(m_mountTable);
  if (mounts) m_mounts = NamedMounts(WithGvfsShares(std::move(*mounts)));
}

}  // namespace tavik
