// The setup directory's lock: one holder at a time, the busy message, and no lock
// needed where no store can be written.
#include "app/setup_dir_lock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace tavik {
namespace {

TEST(SetupDirLock, OneHolderAtATimeAndTheLockFileStays) {
  QTemporaryDir dir;
  const QString setup = dir.path() + u'/';
  SetupDirLock first, second;
  ASSERT_TRUE(first.Acquire(setup).ok());
  EXPECT_TRUE(first.IsHeld());

  const Status busy = second.Acquire(setup);
  EXPECT_EQ(busy.kind(), ErrorKind::Busy);
  EXPECT_EQ(busy.message(), QStringLiteral("Another Tavik is using the setup directory ") + setup + u'.');
  EXPECT_FALSE(second.IsHeld());

  first.Release();
  EXPECT_TRUE(QFile::exists(setup + QStringLiteral("Tavik.lock")));
  ASSERT_TRUE(second.Acquire(setup).ok());
  EXPECT_TRUE(second.IsHeld());
}

TEST(SetupDirLock, AMissingDirectoryNeedsNoLock) {
  QTemporaryDir dir;
  SetupDirLock lock;
  EXPECT_TRUE(lock.Acquire(dir.path() + QStringLiteral("/missing/")).ok());
  EXPECT_FALSE(lock.IsHeld());
}

}  // namespace
}  // namespace tavik
