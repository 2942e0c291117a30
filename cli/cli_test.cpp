/*
 * Drives Run in-process through the harness and checks help and version output, the exit codes and
 * single-line messages of usage errors, and how the setup directory and the word index setting are
 * chosen. Some tests open the stores directly between runs to plant data or a kept setting, then
 * check what the next run reports.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "cli/cli_test_support.h"
#include "common/testsupport/test_support.h"
#include "storage/personal_store.h"
#include "storage/word_index.h"

namespace tavik::cli {
namespace {

using harness::Outcome;
using harness::RunIn;
using harness::RunWith;

TEST(Cli, HelpAndVersion) {
  Outcome help = RunWith({"--help"});
  EXPECT_EQ(help.code, kExitOk);
  // Each name in the command table must appear in the help text, so a command added to Commands()
  // is covered without changing this test.
  for (const Command& c : Commands()) EXPECT_TRUE(help.out.contains(c.name)) << c.name.toStdString();
  Outcome version = RunWith({"--version"});
  EXPECT_EQ(version.code, kExitOk);
  EXPECT_TRUE(version.out.startsWith(QStringLiteral("tavik-cli ")));
}

TEST(Cli, UsageErrorsExitTwoWithOneLine) {
  // Every case fails before any command runs: no arguments, --setupdir without its value, an
  // unknown option, an unknown command, and a global option with no command after it. Each must
  // write exactly one line to err and nothing to out.
  const QStringList cases[] = {{}, {"--setupdir"}, {"--bogus"}, {"frobnicate"}, {"--setupdir", "/tmp"}};
  for (const QStringList& args : cases) {
    Outcome r = RunWith(args);
    EXPECT_EQ(r.code, kExitUsage) << args.join(' ').toStdString();
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
  }
}

TEST(Cli, StatsCreatesAMissingIndexAndCountsIt) {
  QTemporaryDir dir;
  const QString setup = dir.path() + QLatin1Char('/');
  // dir.path() has no trailing slash; Run adds one, and setup mirrors that for the file checks.
  Outcome empty = RunWith({"--setupdir", dir.path(), "stats"});
  EXPECT_EQ(empty.code, kExitOk);
  EXPECT_EQ(empty.out, QStringLiteral("words: 0\nsources: 0\nlocations: 0\n"));
  // stats on an empty setup directory creates WordIndex.mdb instead of failing.
  EXPECT_TRUE(QFile::exists(setup + QStringLiteral("WordIndex.mdb")));
  {
    // The scope closes the index before the next run. Two words, one source and one location are
    // written, and "card" gets no location, hence words 2 but locations 1.
    test::RecordingLog log;
    WordIndex index(log);
    ASSERT_TRUE(index.OpenWordIndexDb(setup));
    bool changed = false;
    ASSERT_TRUE(index.AddOrUpdateSource(QStringLiteral("/a.txt"), kFileTableName, QDateTime(), changed));
    ASSERT_TRUE(index.AddWord(QStringLiteral("house")));
    ASSERT_TRUE(index.AddWord(QStringLiteral("card")));
    ASSERT_TRUE(index.AddWordLocation(index.GetWordId(QStringLiteral("house")),
                                      index.GetSourceId(QStringLiteral("/a.txt"), kFileTableName), 0, 0));
  }
  Outcome counted = RunWith({"--setupdir", dir.path(), "stats"});
  EXPECT_EQ(counted.out, QStringLiteral("words: 2\nsources: 1\nlocations: 1\n"));
  // stats takes no arguments, so an extra one is a usage error.
  EXPECT_EQ(RunWith({"--setupdir", dir.path(), "stats", "extra"}).code, kExitUsage);
}

// Without --setupdir every command works in the per-user directory the desktop
// launcher gives the window, prepared with the read-only stores; --setupdir is
// used as it is.
TEST(Cli, TheWordIndexKeptInOptionsIsUsedUnlessOneIsGiven) {
  QTemporaryDir dir;
  const QString setup = dir.path() + QLatin1Char('/');
  // No server listens in these socket directories: the message names the one tried.
  {
    test::RecordingLog log;
    WordIndex index(log);
    PersonalStore personal(log, index);
    ASSERT_TRUE(personal.OpenPersonalDb(setup));
    // The kept setting names a socket directory inside the temporary folder where no server
    // listens, so using it fails with a message naming dbname kept.
    ASSERT_TRUE(personal.SaveWordIndexSetting(QStringLiteral("host=%1none dbname=kept").arg(setup)).ok());
  }
  // The first case has neither option nor environment, so the kept setting is used and fails. In
  // the second, a blank --index overrides the kept setting and opens the empty store in the setup
  // directory. In the third, TAVIK_INDEX overrides the kept setting, as the dbname "given" in the
  // message shows.
  const struct {
    QStringList args;
    const char* environment;
    int code;
    const char* says;
  } cases[] = {
      {{"stats"}, "", kExitFailure, "cannot open the word index on local/kept"},
      {{"--index", "", "stats"}, "", kExitOk, "words: 0"},
      {{"stats"},
       "host=/nonexistent-tavik-socket dbname=given",
       kExitFailure,
       "cannot open the word index on local/given"},
  };
  for (const auto& c : cases) {
    QProcessEnvironment env;
    // An empty string in the table means TAVIK_INDEX is left unset, not set blank.
    if (*c.environment) env.insert(QStringLiteral("TAVIK_INDEX"), QString::fromUtf8(c.environment));
    const Outcome r = RunIn({env, {}}, QStringList{QStringLiteral("--setupdir"), dir.path()} + c.args);
    EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << r.err.toStdString();
    EXPECT_TRUE((r.out + r.err).contains(QLatin1String(c.says))) << (r.out + r.err).toStdString();
  }
}

TEST(Cli, WithoutSetupDirTheUsersOwnDirectoryIsUsedAndPrepared) {
  QTemporaryDir root;
  const QString stores = root.filePath(QStringLiteral("stores"));
  QDir().mkpath(stores);
  test::WriteFile(stores + QStringLiteral("/StopWords.mdb"), "stop words");
  // The stores folder holds one read-only store, and XDG_DATA_HOME points into the temporary root,
  // so the expected per-user directory is root/data/tavik/.
  Installation installation{QProcessEnvironment(), {stores}};
  installation.env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
  const QString user = root.filePath(QStringLiteral("data/tavik/"));

  // Without a command to run nothing is prepared.
  for (const QStringList& args : {QStringList{}, QStringList{"frobnicate"}, QStringList{"--bogus", "stats"}})
    EXPECT_EQ(RunIn(installation, args).code, kExitUsage) << args.join(u' ').toStdString();
  // None of those usage errors created the user directory, because preparation waits for a known
  // command.
  EXPECT_FALSE(QFileInfo::exists(user));

  Outcome where = RunIn(installation, {"setupdir"});
  EXPECT_EQ(where.code, kExitOk) << where.err.toStdString();
  EXPECT_EQ(where.out, user + u'\n');
  // Preparing the user directory put the installed store's contents into it unchanged.
  EXPECT_EQ(test::ReadFile(user + QStringLiteral("StopWords.mdb")), QByteArray("stop words"));
  EXPECT_EQ(RunIn(installation, {"setupdir", "extra"}).code, kExitUsage);

  EXPECT_EQ(RunIn(installation, {"stats"}).code, kExitOk);
  EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("WordIndex.mdb")));

  const QString own = root.filePath(QStringLiteral("own"));
  QDir().mkpath(own);
  // With --setupdir the named directory is used as given: setupdir prints it with the slash added,
  // and no file is placed in it.
  Outcome named = RunIn(installation, {"--setupdir", own, "setupdir"});
  EXPECT_EQ(named.out, own + QStringLiteral("/\n"));
  EXPECT_EQ(QDir(own).entryList(QDir::Files), QStringList());

  // A user directory that cannot be made fails the command with the reason.
  test::WriteFile(root.filePath(QStringLiteral("file")), "x");
  // XDG_DATA_HOME now names a regular file, so the tavik directory under it cannot be made. The
  // run exits 1 with a single line of reason.
  installation.env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("file")));
  Outcome blocked = RunIn(installation, {"stats"});
  EXPECT_EQ(blocked.code, kExitFailure);
  EXPECT_EQ(blocked.err.count(u'\n'), 1) << blocked.err.toStdString();
}

}  // namespace
}  // namespace tavik::cli
