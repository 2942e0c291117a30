// Without --setupdir, tavik-cli and the window's desktop launcher use one per-user
// setup directory, wherever they are started from.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "common/testsupport/test_support.h"
#include "tests/e2e_support.h"

namespace tavik::e2e {
namespace {

struct Ran {
  int exitCode = -1;
  QString out, err;
};

// Runs program with args in directory `cwd`, with XDG_DATA_HOME set to dataHome.
Ran RunIn(const QString& cwd, const QString& dataHome, const QString& program, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(cwd);
  p.start(program, args);
  if (!p.waitForFinished(60'000)) p.kill();
  p.waitForFinished();
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class DefaultSetupDirTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_root.isValid()); }
  QString Dir(const QString& name) { return MakeDir(m_root, name); }
  QTemporaryDir m_root;
};

TEST_F(DefaultSetupDirTest, ASearchFromAnotherFolderFindsWhatWasIndexed) {
  const QString docs = Dir(QStringLiteral("docs"));
  test::WriteFile(docs + QStringLiteral("note.txt"), "The lantern by the harbour\n");
  const QString here = Dir(QStringLiteral("here")), there = Dir(QStringLiteral("there"));
  const QString data = Dir(QStringLiteral("data"));

  const Ran indexed = RunIn(here, data, CliPath(), {QStringLiteral("index"), docs});
  ASSERT_EQ(indexed.exitCode, 0) << indexed.err.toStdString();
  const Ran found = RunIn(there, data, CliPath(), {QStringLiteral("search"), QStringLiteral("lantern")});
  EXPECT_EQ(found.exitCode, 0) << found.err.toStdString();
  EXPECT_TRUE(found.out.startsWith(docs + QStringLiteral("note.txt\t"))) << found.out.toStdString();

  // Nothing was made where the commands ran; the stores are in the user's directory.
  EXPECT_EQ(QDir(here).entryList(QDir::Files), QStringList());
  EXPECT_EQ(QDir(there).entryList(QDir::Files), QStringList());
  for (const char* store : {"WordIndex.mdb", "Personal.mdb", "StopWords.mdb"})
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("tavik/") + QLatin1String(store))) << store;
}

// The launcher asks tavik-cli for the directory, so the two cannot drift apart.
TEST_F(DefaultSetupDirTest, TheDesktopLauncherStartsTheWindowOnTheSameDirectory) {
  const QString bin = Dir(QStringLiteral("prefix/bin"));
  const QString launcher = bin + QStringLiteral("tavik-desktop");
  ASSERT_TRUE(QFile::copy(test::SourceDir() + QStringLiteral("/app/desktop/tavik-desktop"), launcher));
  ASSERT_TRUE(QFile::link(CliPath(), bin + QStringLiteral("tavik-cli")));
  // Stands in for the window: shows where it was started and with what.
  test::WriteFile(bin + QStringLiteral("tavik"), "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\"\n");
  for (const QString& f : {launcher, bin + QStringLiteral("tavik")})
    QFile::setPermissions(f, QFile::permissions(f) | QFile::ExeOwner);
  const QString data = Dir(QStringLiteral("data"));
  const QString user = data + QStringLiteral("tavik/");

  const Ran window =
      RunIn(Dir(QStringLiteral("elsewhere")), data, launcher, {QStringLiteral("-usethesaurus")});
  EXPECT_EQ(window.exitCode, 0) << window.err.toStdString();
  const QStringList lines = window.out.split(u'\n');
  ASSERT_EQ(lines.size(), 5) << window.out.toStdString();
  EXPECT_EQ(QDir::cleanPath(lines[0]), QDir::cleanPath(user));  // the window starts in it
  EXPECT_EQ(lines.mid(1),
            (QStringList{QStringLiteral("-setupdir"), user, QStringLiteral("-usethesaurus"), QString()}));
  const Ran cli = RunIn(m_root.path(), data, CliPath(), {QStringLiteral("setupdir")});
  EXPECT_EQ(cli.out, user + u'\n');
  EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("StopWords.mdb")));
}

}  // namespace
}  // namespace tavik::e2e
