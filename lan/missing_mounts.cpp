// The mount tables' answer to "is this place out of reach?". Paths are compared
// as texts, component by component; nothing here follows links.
#include "lan/missing_mounts.h"

#include <sys/stat.h>

#include <QFile>
#include <QList>
#include <QRegularExpression>

#include "common/paths.h"

namespace tavik {
namespace {

QString WithoutTrailingSlash(QString path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

// `path` is `dir` itself or lies below it.
bool AtOrBelow(const QString& path, const QString& dir) {
  const QString d = WithoutTrailingSlash(dir);
  // "/" + "/" would be "//", which no path starts with, so the root is handled apart: every
  // absolute path lies below it.
  if (d == QLatin1String("/")) return path.startsWith(u'/');
  // Requiring the "/" after d keeps "/mnt/publicity" from counting as below "/mnt/public".
  return path == d || path.startsWith(d + u'/');
}

bool IsMounted(const QString& mountPoint, const MountTables& tables) {
  const QString wanted = WithoutTrailingSlash(mountPoint);
  for (const MountEntry& m : tables.mounted)
    if (WithoutTrailingSlash(m.mountPoint) == wanted) return true;
  return false;
}

bool Exists(const QString& path) {
  struct stat info;
  // Any stat failure, a denied permission included, counts as not existing.
  return ::stat(PathBytes(path).constData(), &info) == 0;
}

// The first `count` components of an absolute path, as a path ("/a/b").
QString Leading(const QStringList& parts, qsizetype count) { return u'/' + parts.mid(0, count).join(u'/'); }

bool UnderMissingDeclaredMount(const QString& path, const MountTables& tables) {
  for (const MountEntry& m : tables.declared) {
    const QString point = WithoutTrailingSlash(m.mountPoint);
    // Skips relative mount points (such as "none" for swap), the root and swap entries.
    if (!point.startsWith(u'/') || point == QLatin1String("/") || m.fsType == QLatin1String("swap")) continue;
    if (AtOrBelow(path, point) && !IsMounted(point, tables)) return true;
  }
  return false;
}

bool UnderMissingVolume(const QStringList& parts, const MountTables& tables) {
  // /media/USER/LABEL/... or /run/media/USER/LABEL/...
  qsizetype labelEnd = 0;
  if (parts.size() >= 4 && parts[0] == QLatin1String("media")) labelEnd = 3;
  if (parts.size() >= 5 && parts[0] == QLatin1String("run") && parts[1] == QLatin1String("media"))
    labelEnd = 4;
  // For "/media/ann/STICK/x" the parts are media, ann, STICK, x, so labelEnd is 3 and
  // "/media/ann/STICK" is looked up. The label directory itself, with only three parts, is never
  // reported.
  return labelEnd > 0 && !IsMounted(Leading(parts, labelEnd), tables);
}

bool UnderMissingNetworkLocation(const QString& path, const QStringList& parts, const MountTables& tables) {
  for (const MountEntry& m : tables.mounted) {
    // The first desktop mount that contains the path decides the answer.
    if (!IsGvfsMount(m) || !AtOrBelow(path, m.mountPoint)) continue;
    const QString root = WithoutTrailingSlash(m.mountPoint);
    const QString rest = path.mid(root.size() + 1);
    // With the root ".../gvfs" and the path ".../gvfs/sftp:host=box/doc.txt", rest is
    // "sftp:host=box/doc.txt" and location is "sftp:host=box".
    const QString location = rest.section(u'/', 0, 0);
    if (location.isEmpty() || !IsGvfsNetworkLocation(location)) return false;
    return !Exists(root + u'/' + location);
  }
  // /run/user/UID/gvfs/... without its mount: the desktop's daemon is not running.
  static const QRegularExpression uid(QStringLiteral("^[0-9]+$"));
  // Reached only when no desktop mount contains the path; it needs a component after "gvfs".
  return parts.size() >= 5 && parts[0] == QLatin1String("run") && parts[1] == QLatin1String("user") &&
         uid.match(parts[2]).hasMatch() && parts[3] == QLatin1String("gvfs");
}

}  // namespace

Result<MountEntry> ParseFstabLine(QByteArrayView line) {
  QList<QByteArrayView> fields;
  qsizetype start = -1;
  // i runs up to line.size() itself, so the last field is closed even without a trailing blank;
  // the size test comes before indexing.
  for (qsizetype i = 0; i <= line.size(); ++i) {
    const bool blank = i == line.size() || line[i] == ' ' || line[i] == '\t' || line[i] == '\r';
    if (!blank && start < 0) start = i;
    if (blank && start >= 0) {
      fields << line.sliced(start, i - start);
      start = -1;
    }
  }
  // A blank line has no fields and "UUID=abc /data" has two. Only a "#" at the start of the first
  // field marks a comment.
  if (fields.size() < 3 || fields[0].startsWith('#'))
    return Status::Error(ErrorKind::Corrupt, QStringLiteral("not a mount line: ") + QString::fromUtf8(line));
  MountEntry entry;
  entry.source = DecodeMountField(fields[0]);
  // Escapes such as "\040" decode to a blank; the options, dump and pass fields are never read.
  entry.mountPoint = DecodeMountField(fields[1]);
  entry.fsType = DecodeMountField(fields[2]);
  return entry;
}

Result<std::vector<MountEntry>> ReadFstab(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return Status::Error(ErrorKind::IoError,
                         QStringLiteral("cannot read the mount table %1: %2").arg(path, file.errorString()));
  std::vector<MountEntry> entries;
  for (const QByteArray& line : file.readAll().split('\n')) {
    Result<MountEntry> entry = ParseFstabLine(line);
    // Comment and short lines are dropped silently, so a table holding only comments gives an
    // empty list, not an error.
    if (entry) entries.push_back(std::move(*entry));
  }
  return entries;
}

bool UnderMissingMount(const QString& path, const MountTables& tables) {
  if (!path.startsWith(u'/')) return false;
  const QString clean = WithoutTrailingSlash(path);
  // mid(1) drops the leading "/" and SkipEmptyParts ignores doubled slashes.
  const QStringList parts = clean.mid(1).split(u'/', Qt::SkipEmptyParts);
  return UnderMissingDeclaredMount(clean, tables) || UnderMissingVolume(parts, tables) ||
         UnderMissingNetworkLocation(clean, parts, tables);
}

bool MissingMounts::operator()(const QString& path) {
  // The tables are read on the first call and again only after more than 1000 ms; calls within
  // that second reuse them.
  if (!m_read.isValid() || m_read.hasExpired(1000)) {
    Result<std::vector<MountEntry>> mounted = ReadMountInfo(m_mountInfoPath);
    Result<std::vector<MountEntry>> declared = ReadFstab(m_fstabPath);
    // A read that fails empties that table rather than keeping its older contents.
    m_tables.mounted = mounted ? std::move(*mounted) : std::vector<MountEntry>();
    m_tables.declared = declared ? std::move(*declared) : std::vector<MountEntry>();
    m_read.start();
  }
  return UnderMissingMount(path, m_tables);
}

}  // namespace tavik
