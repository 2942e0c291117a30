// The probe that decides whether a stored source is gone: only a name missing from
// a directory that can be listed (and is not an empty mount point) is.
#include "lan/source_probe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tavik {
namespace {

TEST(ProbeSourcePathTest, OnlyANameMissingFromAListableDirectoryIsAbsent) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("mountpoint")));  // empty, like an unmounted share
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("emptied")));     // its last file was deleted
  // What the mount tables would say: `mountpoint` is a share's, not mounted now.
  const QString mountPoint = dir.filePath(QStringLiteral("mountpoint"));
  const auto underMissingMount = [&](const QString& path) { return path.startsWith(mountPoint + u'/'); };
  const QString file = dir.filePath(QStringLiteral("here.txt"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  struct Case {
    QString path;
    PathState expected;
  };
  const Case cases[] = {
      {file, PathState::Exists},
      {dir.path(), PathState::Exists},
      {dir.filePath(QStringLiteral("gone.txt")), PathState::Absent},
      {dir.filePath(QStringLiteral("gone-dbase-dir/")), PathState::Absent},
      {file + QStringLiteral("/inside.txt"), PathState::Absent},  // a plain file where a directory was
      {dir.filePath(QStringLiteral("deleted-folder/x.txt")), PathState::Absent},
      {dir.filePath(QStringLiteral("deleted-folder/deeper/x.txt")), PathState::Absent},
      {dir.filePath(QStringLiteral("mountpoint/x.txt")), PathState::Unknown},
      {dir.filePath(QStringLiteral("mountpoint/docs/x.txt")), PathState::Unknown},
      {dir.filePath(QStringLiteral("emptied/x.txt")), PathState::Absent},
      {dir.filePath(QStringLiteral("emptied/gone-dbase-dir/")), PathState::Absent},
      // An empty directory above a missing one may be a mount point the tables
      // do not know (a share mounted by hand): nothing is proved.
      {dir.filePath(QStringLiteral("emptied/missing/x.txt")), PathState::Unknown},
      {QString(), PathState::Unknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProbeSourcePath(c.path, underMissingMount), c.expected) << c.path.toStdString();
  EXPECT_EQ(ProbeSourcePath(dir.filePath(QStringLiteral("mountpoint/x.txt"))), PathState::Absent)
      << "without the mount tables an empty directory is taken at its word";
}

}  // namespace
}  // namespace tavik
