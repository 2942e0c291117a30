// One program at a time per setup directory. Two programs writing the same stores
// meet each other's locks half-way through an index creation and fail source by
// source, so every program that writes the stores (the window, and tavik-cli's
// index and search) takes this lock first. It is an advisory lock (flock) on
// "Tavik.lock" in the setup directory: the kernel drops it when its holder ends,
// however it ends, so a killed program never leaves a stale lock behind.
#pragma once

#include <QString>

#include "common/program_files.h"
#include "common/result.h"

namespace tavik {

// "Another Tavik is using the setup directory DIR."
QString SetupDirBusyMessage(const QString& setupDir);

class SetupDirLock {
 public:
  SetupDirLock() = default;
  ~SetupDirLock() { Release(); }
  SetupDirLock(const SetupDirLock&) = delete;
  SetupDirLock& operator=(const SetupDirLock&) = delete;

  // Takes the lock of setupDir (which ends in "/"). Busy, with SetupDirBusyMessage,
  // when another program holds it. A missing directory, or one where no lock file
  // can be made or opened because it is read-only, gives Ok without a lock: no
  // program can write stores there either. Other failures are IoError with the
  // reason.
  Status Acquire(const QString& setupDir);
  // True while this object holds a lock.
  bool IsHeld() const { return m_fd >= 0; }
  void Release();

 private:
  int m_fd = -1;
};

}  // namespace tavik
