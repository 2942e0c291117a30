/*
 * Tests how a command line is split into arguments and how those arguments are read into
 * SharedState. Read fills QueryType and QueryText with sentinel values first, so each test can
 * tell what reading changed from what it left alone. The cases cover options matching without
 * regard to case, option values being consumed, a missing value ending the read, unknown arguments
 * being reported, and the setup directory being settled before any report. The last test builds a
 * Session with a null pump, a scripted prompt and the system clock. It shows that
 * ApplyStartValues, when run from the first unknown-argument report, overwrites options read
 * before that report but not options read after it.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "app/session.h"
#include "common/testsupport/test_support.h"
#include "options/clock.h"

namespace tavik {
namespace {

// One input line, the limit passed as maxArgs, and the arguments expected after the empty element
// 0.
struct SplitCase {
  const char* line;
  int maxArgs;
  QStringList expected;  // without element 0
};

TEST(SplitCommandLine, SplitsOnBlanksAndTabsOnly) {
  // Quotes are ordinary characters, so a quoted path containing a blank splits in two. Runs of
  // blanks never yield empty arguments. "a b c d" with a limit of 2 keeps only a and b.
  const SplitCase cases[] = {
      {"", 100, {}},
      {"   ", 100, {}},
      {"  -searchdir\t/home/docs/  ", 100, {"-searchdir", "/home/docs/"}},
      {"\"/my docs/\" -x", 100, {"\"/my", "docs/\"", "-x"}},
      {"a b c d", 2, {"a", "b"}},
      {"a  b", 10, {"a", "b"}},
  };
  for (const SplitCase& c : cases) {
    const QStringList args = SplitCommandLine(QString::fromUtf8(c.line), c.maxArgs);
    ASSERT_FALSE(args.isEmpty()) << c.line;
    EXPECT_EQ(args[0], QString()) << c.line;
    // mid(1) drops element 0, which is present and empty even for an empty line, because the list
    // starts out holding one empty string.
    EXPECT_EQ(args.mid(1), c.expected) << c.line;
  }
}

TEST(SplitCommandLine, DefaultsToTenAndStopsAtTheLimit) {
  QStringList many;
  // 150 arguments joined by single blanks, more than either limit tested below.
  for (int i = 1; i <= 150; ++i) many << QStringLiteral("a%1").arg(i);
  const QString line = ProcessCommandLine(many);
  // The default limit of 10 arguments plus the empty element 0 gives 11 elements.
  EXPECT_EQ(SplitCommandLine(line).size(), 11);
  const QStringList hundred = SplitCommandLine(line, 100);
  ASSERT_EQ(hundred.size(), 101);
  // Arguments start at index 1, so element 100 is the hundredth argument, "a100".
  EXPECT_EQ(hundred[100], QStringLiteral("a100"));
}

struct ReadResult {
  SharedState state;
  QStringList unknown;
};

ReadResult Read(const QString& line) {
  ReadResult r;
  // Reading resets QueryType to 0 but leaves QueryText unless a query option supplies a value. The
  // sentinels 9 and "before" make both behaviours visible.
  r.state.QueryType = 9;
  r.state.QueryText = QStringLiteral("before");
  ReadCommandLineOptions(SplitCommandLine(line, 100), r.state, [&](const QString& a) { r.unknown << a; });
  return r;
}

TEST(ReadCommandLineOptions, OptionsMatchWithoutCaseAndKeepValuesAsTyped) {
  ReadResult r = Read(QStringLiteral("-CreateIndex -USETHESAURUS -searchdir /Data/Mixed -OrQuery Fish"));
  EXPECT_TRUE(r.state.IndexBusy);
  EXPECT_TRUE(r.state.UseThesaurus);
  EXPECT_EQ(r.state.SearchDir, QStringLiteral("/Data/Mixed"));
  EXPECT_EQ(r.state.QueryType, kAnyWords);
  EXPECT_EQ(r.state.QueryText, QStringLiteral("Fish"));
  EXPECT_TRUE(r.unknown.isEmpty());
}

TEST(ReadCommandLineOptions, EachQueryOptionSetsItsType) {
  const struct {
    const char* option;
    int type;
  } cases[] = {{"-andquery", 1}, {"-orquery", 2}, {"-iphrasequery", 3}, {"-ephrasequery", 4}};
  for (const auto& c : cases) {
    ReadResult r = Read(QStringLiteral("%1 words").arg(QLatin1String(c.option)));
    EXPECT_EQ(r.state.QueryType, c.type) << c.option;
    EXPECT_EQ(r.state.QueryText, QStringLiteral("words")) << c.option;
  }
}

TEST(ReadCommandLineOptions, MissingValueEndsReadingQuietly) {
  // The query type is assigned before the value check, which then ends reading. So QueryType
  // becomes kAllWords while QueryText keeps "before", and nothing is reported.
  ReadResult r = Read(QStringLiteral("-andquery"));
  EXPECT_EQ(r.state.QueryType, kAllWords);
  EXPECT_EQ(r.state.QueryText, QStringLiteral("before"));
  EXPECT_TRUE(r.unknown.isEmpty());

  // Even an empty line resets QueryType from the sentinel 9 to 0 and clears IndexBusy.
  ReadResult empty = Read(QString());
  EXPECT_EQ(empty.state.QueryType, 0);
  EXPECT_FALSE(empty.state.IndexBusy);
  EXPECT_TRUE(empty.unknown.isEmpty());
}

TEST(ReadCommandLineOptions, ValueTakingOptionsConsumeTheirValues) {
  // "-nfcv" takes two values, so "1" and "2" are skipped rather than reported. The options with no
  // effect still consume their values, so "train", "s", "t" and "x" are not reported either.
  ReadResult r =
      Read(QStringLiteral("-nfcv 1 2 -outdir /tmp/out/ -tdl train -sourcename s -tablename t "
                          "-nooverride -printfeatures -schemasonly -tdlagent x"));
  EXPECT_EQ(r.state.OutputDir, QStringLiteral("/tmp/out/"));
  EXPECT_TRUE(r.unknown.isEmpty());
}

TEST(ReadCommandLineOptions, SetupDirIsUsedExactlyAsTyped) {
  ReadResult r = Read(QStringLiteral("-setupdir /data"));
  EXPECT_EQ(r.state.SetupDir, QStringLiteral("/data"));
  // The directory is kept exactly as typed, with no separator added, so "/data" and a file name
  // run together.
  EXPECT_EQ(r.state.SetupDir + QStringLiteral("WordIndex.mdb"), QStringLiteral("/dataWordIndex.mdb"));
}

TEST(ReadCommandLineOptions, UnknownArgumentIsReportedAsTyped) {
  ReadResult r = Read(QStringLiteral("-Bogus x -searchdir /d"));
  // "-Bogus" is reported in its typed case. "x" is reported separately because an unknown argument
  // consumes no value.
  EXPECT_EQ(r.unknown, (QStringList{"-Bogus", "x"}));
  EXPECT_EQ(r.state.SearchDir, QStringLiteral("/d"));
}

// Reporting an unknown argument makes the window, which opens the stores: they
// must open in the directory the whole line names, the one start-up locks.
TEST(ReadCommandLineOptions, StoresOpenWhereTheWholeLineSaysEvenAfterAnUnknownArgument) {
  const struct {
    const char* line;
    const char* dir;
  } cases[] = {
      {"oops -setupdir /x/", "/x/"},          {"-setupdir /a/ oops -setupdir /b/", "/b/"},
      {"-andquery -setupdir /b/", "/start/"},  // "-setupdir" is the query; "/b/" is unknown
      {"oops -setupdir", "/start/"},          {"-SetupDir /Mixed", "/Mixed"},
  };
  for (const auto& c : cases) {
    const QStringList args = SplitCommandLine(QString::fromUtf8(c.line), 100);
    const QString dir = QString::fromUtf8(c.dir);
    // CommandLineSetupDir on its own must agree with the directory the full read leaves in the
    // state.
    EXPECT_EQ(CommandLineSetupDir(args, QStringLiteral("/start/")), dir) << c.line;
    SharedState state;
    state.SetupDir = QStringLiteral("/start/");
    QStringList seenAtReport;
    // Records SetupDir at every report. This shows the final directory is already in place before
    // the first unknown argument is handled.
    ReadCommandLineOptions(args, state, [&](const QString&) { seenAtReport << state.SetupDir; });
    EXPECT_EQ(state.SetupDir, dir) << c.line;
    for (const QString& seen : seenAtReport) EXPECT_EQ(seen, dir) << c.line;
  }
}

// The window's initialization replaces what options assigned before it; an
// unknown argument creates the window, so options after it keep their values.
TEST(ReadCommandLineOptions, OptionsAfterTheFirstUnknownArgumentSurviveInitialization) {
  SharedState state;
  NullPump pump;
  test::ScriptedPrompt prompt;
  SystemClock clock;
  MessageLog log(pump);
  Session session(state, log, pump, prompt, clock);
  bool windowMade = false;
  // Mirrors the program: the first unknown argument makes the window, whose initialization applies
  // the start values. Every argument is also logged.
  auto report = [&](const QString& arg) {
    if (!windowMade) {
      windowMade = true;
      session.ApplyStartValues();
    }
    log.LogMessage(QStringLiteral("Unknown Command Line Argument = ") + arg, kOutputLog);
  };
  ReadCommandLineOptions(SplitCommandLine(QStringLiteral("-searchdir /early/ oops -searchdir /late/"), 100),
                         state, report);
  // "/early/" was replaced by ApplyStartValues during the report for "oops". "/late/" is read
  // afterwards, so it stays.
  EXPECT_EQ(state.SearchDir, QStringLiteral("/late/"));
  EXPECT_EQ(log.Box(kOutputLog).text, QStringLiteral("Unknown Command Line Argument = oops"));

  SharedState alone;
  MessageLog log2(pump);
  Session session2(alone, log2, pump, prompt, clock);
  // With no unknown arguments the empty reporter is never called.
  ReadCommandLineOptions(SplitCommandLine(QStringLiteral("-searchdir /early/"), 100), alone, {});
  session2.ApplyStartValues();  // the window is made after reading
  // Without an unknown argument the window is made after reading, so the start values replace
  // "/early/".
  EXPECT_NE(alone.SearchDir, QStringLiteral("/early/"));
}

}  // namespace
}  // namespace tavik
