/*
 * Passes each path to the kernel as PathBytes(path), the exact bytes of the name on disk, so the
 * POSIX calls here reach files whose names are not UTF-8. StatPath fills a PathFacts from a single
 * stat call, and the small predicates each read one field of it. OpenFile turns toolkit open modes
 * into open(2) flags and hands the descriptor to the QFile. RenamePath and CopyToNewFile report
 * errno as an int, with 0 for success, while RemoveFile and MakeDirectories return bool. No state
 * is kept between calls.
 */
#include "common/native_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/paths.h"

namespace tavik {

PathFacts StatPath(const QString& path) {
  struct stat info;
  PathFacts facts;
  // When stat fails, the default PathFacts is returned (exists false, size 0, null time), whatever
  // the errno was.
  if (::stat(PathBytes(path).constData(), &info) != 0) return facts;
  facts.exists = true;
  facts.isFile = S_ISREG(info.st_mode);
  facts.isDirectory = S_ISDIR(info.st_mode);
  facts.size = qint64(info.st_size);
  // Only tv_sec is taken, so the nanoseconds are dropped and two writes within the same second
  // give equal times.
  facts.modified = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
  return facts;
}

// Each predicate makes its own stat call, so a caller that needs two facts should call StatPath
// once and read both.
bool PathExists(const QString& path) { return StatPath(path).exists; }
bool IsRegularFile(const QString& path) { return StatPath(path).isFile; }
bool IsDirectoryPath(const QString& path) { return StatPath(path).isDirectory; }
bool IsReadablePath(const QString& path) { return ::access(PathBytes(path).constData(), R_OK) == 0; }

QString CanonicalPath(const QString& path) {
  // With a null buffer, realpath allocates the result with malloc; it is freed only after
  // PathFromBytes has copied it, so non-UTF-8 components keep their escapes.
  char* resolved = ::realpath(PathBytes(path).constData(), nullptr);
  if (!resolved) return QString();
  const QString text = PathFromBytes(resolved);
  std::free(resolved);
  return text;
}

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

Status OpenFile(QFile& file, const QString& path, QIODevice::OpenMode mode) {
  int flags = O_CLOEXEC;
  const bool reads = mode & QIODevice::ReadOnly, writes = mode & QIODevice::WriteOnly;
  if (reads && writes)
    flags |= O_RDWR;
  else
    flags |= writes ? O_WRONLY : O_RDONLY;
  // Writing always creates the file. Append wins over Truncate, and WriteOnly without ReadOnly
  // truncates even without Truncate. ReadWrite alone keeps the contents: ReadWrite gives
  // O_RDWR|O_CREAT, while WriteOnly|Append gives O_WRONLY|O_CREAT|O_APPEND.
  if (writes) {
    flags |= O_CREAT;
    if (mode & QIODevice::Append)
      flags |= O_APPEND;
    else if ((mode & QIODevice::Truncate) || !reads)
      flags |= O_TRUNC;  // the toolkit's WriteOnly truncates too
  }
  const int fd = ::open(PathBytes(path).constData(), flags, 0666);
  if (fd < 0) {
    // errno is copied at once, because building the message calls functions that may overwrite it.
    const int error = errno;
    return Status::Error(error == ENOENT ? ErrorKind::NotFound : ErrorKind::IoError,
                         path + QStringLiteral(": cannot be opened: ") + ErrorText(error));
  }
  // On success the QFile owns the descriptor through AutoCloseHandle; on failure it is closed here
  // so it does not leak.
  if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return Status::Error(ErrorKind::IoError,
                         path + QStringLiteral(": cannot be opened: ") + file.errorString());
  }
  return Status::Ok();
}

// A file that is already gone counts as removed, so removing twice returns true both times; errno
// is read only when unlink failed.
bool RemoveFile(const QString& path) { return ::unlink(PathBytes(path).constData()) == 0 || errno == ENOENT; }

int RenamePath(const QString& from, const QString& to) {
  return ::rename(PathBytes(from).constData(), PathBytes(to).constData()) == 0 ? 0 : errno;
}

int CopyToNewFile(const QString& from, const QString& to) {
  const QByteArray source = PathBytes(from), target = PathBytes(to);
  const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat info;
  // fstat on the open descriptor takes the mode and times of the very file being read.
  if (::fstat(in, &info) != 0) {
    const int error = errno;
    ::close(in);
    return error;
  }
  // O_EXCL makes an existing target fail with EEXIST. That return comes before the unlink at the
  // end, so the existing file is left untouched.
  const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return error;
  }
  int error = 0;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 is end of file; a negative result other than EINTR ends the copy with that
    // errno.
    if (n <= 0) {
      if (n < 0) error = errno;
      break;
    }
    // Loops until the whole chunk is written, since write may accept fewer bytes. Its break leaves
    // only this loop, and the check below leaves the outer one.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        error = errno;
        break;
      }
      done += w;
    }
    if (error) break;
  }
  if (!error) {
    // Times are set after the last write, because writing would move the modification time again.
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(out, times);
    ::fchmod(out, info.st_mode & 07777);
  }
  // A failing close can report a delayed write error, but it is recorded only when nothing failed
  // before.
  if (::close(out) != 0 && !error) error = errno;
  ::close(in);
  // Removing the partial target keeps the promise that a failed copy leaves no file behind.
  if (error) ::unlink(target.constData());
  return error;
}

bool MakeDirectories(const QString& dir) {
  QByteArray path = PathBytes(dir);
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  // Each prefix ending before a slash, and finally the whole path, is created. For "/x/y" that is
  // "/x" at 2, then "/x/y" at 4; starting at 1 skips the empty prefix before the leading slash.
  for (qsizetype at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const QByteArray prefix = path.left(at);
    // EEXIST is accepted even when the prefix is not a directory; the stat at the end decides the
    // result.
    if (::mkdir(prefix.constData(), 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat info;
  return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace tavik
