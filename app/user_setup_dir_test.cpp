/*
 * Checks the path rules of the per-user setup directory and what PrepareSetupDir copies. The
 * environment cases fix HOME in a QProcessEnvironment, so the expected paths do not depend on the
 * machine. The copy tests write small fake store files under a temporary root and tell by their
 * contents which source was copied.
 */
#include "app/user_setup_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/testsupport/test_support.h"

namespace tavik {
namespace {

TEST(UserSetupDir, FollowsTheDataHomeOfTheEnvironment) {
  const struct {
    const char* xdg;  // nullptr: unset
    const char* expected;
  } cases[] = {
      {"/data/me", "/data/me/tavik/"},
      {"/data/me/", "/data/me/tavik/"},
      {nullptr, "/home/me/.local/share/tavik/"},
      {"", "/home/me/.local/share/tavik/"},
      {"relative/data", "/home/me/.local/share/tavik/"},
  };
  for (const auto& c : cases) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), QStringLiteral("/home/me"));
    // nullptr leaves XDG_DATA_HOME unset, while "" sets it empty. Both must fall back to HOME.
    if (c.xdg) env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromUtf8(c.xdg));
    EXPECT_EQ(UserSetupDir(env), QString::fromUtf8(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(UserSetupDir, InstalledStoresAreLookedForBesideTheProgramThenInItsBuildTree) {
  EXPECT_EQ(
      InstalledStoreDirs(QStringLiteral("/usr/local/bin")),
      (QStringList{QStringLiteral("/usr/local/share/tavik/stores"), QStringLiteral("/usr/local/data")}));
}

class PrepareSetupDirTest : public ::testing::Test {
 protected:
  // Resolves a path relative to the temporary root. Store makes the folder first, then writes the
  // bytes.
  QString Path(const QString& relative) const { return m_root.filePath(relative); }
  QString Store(const QString& dir, const char* name, const QByteArray& bytes) {
    QDir().mkpath(Path(dir));
    return test::WriteFile(Path(dir) + u'/' + QLatin1String(name), bytes);
  }
  QTemporaryDir m_root;
};

TEST_F(PrepareSetupDirTest, CopiesTheMissingReadOnlyStoresFromTheFirstPlaceThatHasThem) {
  Store(QStringLiteral("installed"), "Thesaurus.mdb", "installed thesaurus");
  Store(QStringLiteral("build"), "Thesaurus.mdb", "build thesaurus");
  Store(QStringLiteral("build"), "StopWords.mdb", "build stop words");
  const QString setup = Path(QStringLiteral("home/.local/share/tavik")) + u'/';
  // "installed" holds only the thesaurus and "missing" does not exist. So the thesaurus comes from
  // "installed", the first place that has it, while the stop words pass over both and come from
  // "build".
  const QStringList from{Path(QStringLiteral("installed")), Path(QStringLiteral("missing")),
                         Path(QStringLiteral("build"))};

  ASSERT_TRUE(PrepareSetupDir(setup, from).ok());
  EXPECT_EQ(test::ReadFile(setup + QStringLiteral("Thesaurus.mdb")), QByteArray("installed thesaurus"));
  EXPECT_EQ(test::ReadFile(setup + QStringLiteral("StopWords.mdb")), QByteArray("build stop words"));
  for (const char* name : {"Thesaurus.mdb", "StopWords.mdb"})
    EXPECT_EQ(QFile::permissions(setup + QLatin1String(name)) &
                  (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions())
        << name;
  // Only the two stores are listed, so no ".part-" file is left behind.
  EXPECT_EQ(QDir(setup).entryList(QDir::Files), (QStringList{"StopWords.mdb", "Thesaurus.mdb"}));

  // A store already there is the user's: kept, even when the installed one differs.
  QFile::remove(setup + QStringLiteral("StopWords.mdb"));
  // Written with different bytes. The second run must keep them rather than copy the build tree's
  // stop words again.
  test::WriteFile(setup + QStringLiteral("StopWords.mdb"), "own stop words");
  ASSERT_TRUE(PrepareSetupDir(setup, from).ok());
  EXPECT_EQ(test::ReadFile(setup + QStringLiteral("StopWords.mdb")), QByteArray("own stop words"));
}

TEST_F(PrepareSetupDirTest, NoStoresAnywhereStillMakesTheDirectoryAndABlockedOneFails) {
  const QString setup = Path(QStringLiteral("a/b/tavik/"));
  // No store exists anywhere; the call still succeeds and makes the whole directory chain.
  EXPECT_TRUE(PrepareSetupDir(setup, {Path(QStringLiteral("nowhere"))}).ok());
  EXPECT_TRUE(QFileInfo(setup).isDir());

  test::WriteFile(Path(QStringLiteral("file")), "not a directory");
  // A regular file where a directory is needed makes mkpath fail. With an empty store list, the
  // directory is the only possible cause of the error.
  const Status blocked = PrepareSetupDir(Path(QStringLiteral("file/tavik/")), {});
  EXPECT_EQ(blocked.kind(), ErrorKind::IoError);
  EXPECT_TRUE(blocked.message().contains(QStringLiteral("file/tavik"))) << blocked.message().toStdString();
}

}  // namespace
}  // namespace tavik
