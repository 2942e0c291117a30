/*
 * Checks the volume queries against the real machine: the root found for present and vanished
 * paths, readiness and free space for "/" and for a missing path, and the chooser caption.
 */
#include "options/volumes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace tavik {
namespace {

TEST(Volumes, TheRootOfAPathEndsInASlashAndHoldsThePath) {
  QTemporaryDir dir;
  const QString root = VolumeRootOf(dir.path());
  ASSERT_FALSE(root.isEmpty());
  EXPECT_TRUE(root.endsWith(QLatin1Char('/')));
  // Appending the slash lets a path that is itself a volume root still match a root ending in "/".
  EXPECT_TRUE((dir.path() + QLatin1Char('/')).startsWith(root));
  // A directory that has gone still names the volume it was on.
  EXPECT_EQ(VolumeRootOf(dir.filePath(QStringLiteral("gone/deeper"))), root);
  EXPECT_EQ(VolumeRootOf(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(Volumes, AVolumeThatIsNotThereIsNotReadyAndHasNoFreeSpace) {
  EXPECT_FALSE(IsVolumeReady(QStringLiteral("/no/such/volume")));
  EXPECT_FALSE(IsVolumeReady(QString()));
  // The -1 comes from FreeBytes asking IsVolumeReady first.
  EXPECT_EQ(FreeBytes(QStringLiteral("/no/such/volume")), -1);
  EXPECT_TRUE(IsVolumeReady(QStringLiteral("/")));
  EXPECT_GE(FreeBytes(QStringLiteral("/")), 0);
}

TEST(Volumes, MountedVolumesAreListedAndCaptionedRootAndLabel) {
  EXPECT_FALSE(MountedVolumes().empty());
  EXPECT_EQ((Volume{QStringLiteral("/media/d"), QStringLiteral("DATA")}.Caption()),
            QStringLiteral("/media/d [DATA]"));
}

}  // namespace
}  // namespace tavik
