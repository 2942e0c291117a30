// Finding the system-information program on a search path the test builds.
#include "ui/system_info.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tavik {
namespace {

// Writes a shell-script stub readable and writable by its owner, with owner execute added only
// when asked.
void MakeFile(const QString& path, bool executable) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\n");
  f.close();
  QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
  if (executable) p |= QFile::ExeOwner;
  ASSERT_TRUE(f.setPermissions(p));
}

TEST(FindSystemInfoProgram, FirstPreferredExecutableOnThePath) {
  QTemporaryDir a, b;
  const QStringList dirs{a.path(), b.path()};
  // Both folders are empty, so nothing is found.
  EXPECT_TRUE(FindSystemInfoProgram(dirs).isEmpty());
  // An empty list returns empty instead of searching the system path.
  EXPECT_TRUE(FindSystemInfoProgram({}).isEmpty());

  MakeFile(b.filePath("gnome-system-monitor"), true);
  EXPECT_EQ(FindSystemInfoProgram(dirs), b.filePath("gnome-system-monitor"));

  // hardinfo ranks first but lacks the execute bit.
  MakeFile(a.filePath("hardinfo"), false);  // not executable: passed over
  EXPECT_EQ(FindSystemInfoProgram(dirs), b.filePath("gnome-system-monitor"));

  // kinfocenter is earlier in the program list than the monitor, so it wins. Program order decides
  // before folder order.
  MakeFile(b.filePath("kinfocenter"), true);  // preferred over the monitor
  EXPECT_EQ(FindSystemInfoProgram(dirs), b.filePath("kinfocenter"));

  // A folder named hardinfo2 is not an executable file.
  ASSERT_TRUE(QDir(a.path()).mkdir("hardinfo2"));  // a directory is no program
  EXPECT_EQ(FindSystemInfoProgram(dirs), b.filePath("kinfocenter"));
}

TEST(SearchPathDirs, SplitsAndDropsEmptyEntries) {
  // The leading "::" and the trailing ":" produce empty entries, which are dropped. The test
  // assumes ':' as the list separator.
  EXPECT_EQ(SearchPathDirs(QStringLiteral("/usr/bin::/bin:")), QStringList({"/usr/bin", "/bin"}));
  EXPECT_TRUE(SearchPathDirs(QString()).isEmpty());
}

}  // namespace
}  // namespace tavik
