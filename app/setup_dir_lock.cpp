// The setup directory's lock; see setup_dir_lock.h.
#include "app/setup_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "common/paths.h"

namespace tavik {

QString SetupDirBusyMessage(const QString& setupDir) {
  return QStringLiteral("Another Tavik is using the setup directory ") + setupDir + QLatin1Char('.');
}

Status SetupDirLock::Acquire(const QString& setupDir) {
  Release();
  const QByteArray path = PathBytes(setupDir + QLatin1String(kSetupDirLockName));
  int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // A missing directory holds no stores to guard; the stores say so themselves.
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return Status::Ok();
  if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
    // A read-only directory may still hold the lock file of a program that made it
    // while the directory was writable; a read-only descriptor can be locked too.
    fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && (errno == ENOENT || errno == EROFS || errno == EACCES || errno == EPERM))
      return Status::Ok();
  }
  if (fd < 0)
    return Status::Error(ErrorKind::IoError, QStringLiteral("Cannot make the lock file ") +
                                                 PathFromBytes(path) + QStringLiteral(": ") +
                                                 QString::fromLocal8Bit(std::strerror(errno)));
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Status::Error(ErrorKind::Busy, SetupDirBusyMessage(setupDir));
    return Status::Error(ErrorKind::IoError, QStringLiteral("Cannot lock ") + PathFromBytes(path) +
                                                 QStringLiteral(": ") +
                                                 QString::fromLocal8Bit(std::strerror(error)));
  }
  m_fd = fd;
  return Status::Ok();
}

void SetupDirLock::Release() {
  if (m_fd < 0) return;
  ::close(m_fd);  // closing the only descriptor drops the lock
  m_fd = -1;
}

}  // namespace tavik
