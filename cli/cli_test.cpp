#include "cli/cli.h"
#include "cli/cli_test_support.h"

#include "common/testsupport/test_support.h"
#include "storage/word_index.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavik::cli {
namespace {

using harness::Outcome;
using harness::RunWith;

TEST(Cli, HelpAndVersion) {
  Outcome help = RunWith({"--help"});
  EXPECT_EQ(help.code, kExitOk);
  for (const Command& c : Commands()) EXPECT_TRUE(help.out.contains(c.name)) << c.name.toStdString();
  Outcome version = RunWith({"--version"});
  EXPECT_EQ(version.code, kExitOk);
  EXPECT_TRUE(version.out.startsWith(QStringLiteral("tavik-cli ")));
}

TEST(Cli, UsageErrorsExitTwoWithOneLine) {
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
  Outcome empty = RunWith({"--setupdir", dir.path(), "stats"});
  EXPECT_EQ(empty.code, kExitOk);
  EXPECT_EQ(empty.out, QStringLiteral("words: 0\nsources: 0\nlocations: 0\n"));
  EXPECT_TRUE(QFile::exists(setup + QStringLiteral("WordIndex.mdb")));
  {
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
  EXPECT_EQ(RunWith({"--setupdir", dir.path(), "stats", "extra"}).code, kExitUsage);
}

}  // namespace
}  // namespace tavik::cli
