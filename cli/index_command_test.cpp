// tavik-cli index: the same creation as the Create button, with its log on
// standard output; usage errors exit 2.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cli/cli.h"
#include "cli/cli_test_support.h"

namespace tavik::cli {
namespace {

using harness::Outcome;
using harness::RunWith;

// The file name contains a newline, to check that the log keeps one message per line.
TEST(IndexCommand, IndexesADirectoryAndFindsItUpToDateNextTime) {
  QTemporaryDir setup, tree;
  const QString root = tree.path() + u'/';
  QFile f(root + QStringLiteral("odd\nname.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("some words here\n");
  f.close();
  const QStringList args = {QStringLiteral("--setupdir"), setup.path(), QStringLiteral("index"), tree.path()};

  // The first run against a fresh setup directory creates WordIndex.mdb there and indexes the
  // tree.
  Outcome first = RunWith(args);
  EXPECT_EQ(first.code, kExitOk) << first.err.toStdString();
  EXPECT_TRUE(first.out.contains(QStringLiteral("Initiating word index creation.\n")));
  // One message per line: a line break in a name is shown as "?".
  EXPECT_TRUE(first.out.contains(QStringLiteral("Searching : ") + root + QStringLiteral("odd?name.txt\n")))
      << first.out.toStdString();
  EXPECT_TRUE(QFile::exists(setup.path() + QStringLiteral("/WordIndex.mdb")));

  // A second run over the unchanged tree finds nothing newer, reports "No need to update." and
  // still exits 0.
  Outcome second = RunWith(args);
  EXPECT_EQ(second.code, kExitOk);
  EXPECT_TRUE(second.out.contains(QStringLiteral("No need to update.\n")));
}

// Run from a schedule, the command says what it did, and drops what is gone.
TEST(IndexCommand, SaysWhatItDidAndPrunesWhatIsGone) {
  QTemporaryDir setup, tree;
  const QString file = tree.path() + QStringLiteral("/note.txt");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("some words here\n");
  f.close();
  const QStringList args = {QStringLiteral("--setupdir"), setup.path(), QStringLiteral("index"), tree.path()};
  // A fresh setup directory has no StopWords.mdb, so the run only warns and carries on. The
  // summary then counts the single file as indexed.
  Outcome first = RunWith(args);
  EXPECT_TRUE(first.out.contains(QStringLiteral("WARNING: No StopWords.mdb in ")));
  EXPECT_TRUE(first.out.contains(
      QStringLiteral("Word index creation completed: 1 source indexed, 0 unchanged, 0 failed; ")))
      << first.out.toStdString();

  // With the file deleted, the second run finds nothing to index and drops the stale source, which
  // the summary counts as "1 removed as gone".
  ASSERT_TRUE(QFile::remove(file));
  Outcome second = RunWith(args);
  EXPECT_EQ(second.code, kExitOk);
  EXPECT_TRUE(second.out.contains(QStringLiteral("Nothing to index in ")));
  EXPECT_TRUE(second.out.contains(QStringLiteral(
      "Word index creation completed: 0 sources indexed, 0 unchanged, 0 failed, 1 removed as gone; ")))
      << second.out.toStdString();
}

// A new setup directory is made; a personal store that cannot be read still
// leaves the default extension lists, so the files are indexed all the same.
TEST(IndexCommand, IndexesWithoutAUsablePersonalStore) {
  QTemporaryDir base, tree;
  QFile f(tree.path() + QStringLiteral("/note.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("some words here\n");
  f.close();

  // This setup path does not exist yet and is two levels deep. index makes the folders and creates
  // Personal.mdb inside them.
  const QString fresh = base.path() + QStringLiteral("/new/setup/");
  Outcome made = RunWith({QStringLiteral("--setupdir"), fresh, QStringLiteral("index"), tree.path()});
  EXPECT_EQ(made.code, kExitOk) << made.err.toStdString();
  EXPECT_TRUE(made.out.contains(QStringLiteral("completed: 1 source indexed")));
  EXPECT_TRUE(QFile::exists(fresh + QStringLiteral("Personal.mdb")));

  // A Personal.mdb filled with 4096 'x' bytes cannot be opened as a store. The run warns, falls
  // back to the default extension lists, and still indexes note.txt.
  const QString broken = base.path() + QStringLiteral("/broken/");
  ASSERT_TRUE(QDir().mkpath(broken));
  QFile junk(broken + QStringLiteral("Personal.mdb"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, 'x'));
  junk.close();
  Outcome defaults = RunWith({QStringLiteral("--setupdir"), broken, QStringLiteral("index"), tree.path()});
  EXPECT_TRUE(defaults.out.contains(QStringLiteral(": the default extension lists are used.")))
      << defaults.out.toStdString();
  EXPECT_TRUE(defaults.out.contains(QStringLiteral("completed: 1 source indexed")))
      << defaults.out.toStdString();
}

TEST(IndexCommand, UsageErrors) {
  QTemporaryDir setup;
  // The three cases are an unknown option, a path that is not a directory, and two directories.
  // Each must exit 2 with exactly one line on err.
  const QStringList cases[] = {{QStringLiteral("--bogus")},
                               {QStringLiteral("/nonexistent/directory")},
                               {QStringLiteral("/tmp"), QStringLiteral("/var")}};
  for (const QStringList& extra : cases) {
    Outcome r =
        RunWith(QStringList{QStringLiteral("--setupdir"), setup.path(), QStringLiteral("index")} + extra);
    EXPECT_EQ(r.code, kExitUsage) << extra.join(u' ').toStdString();
    EXPECT_EQ(r.err.count(u'\n'), 1);
  }
}

}  // namespace
}  // namespace tavik::cli
