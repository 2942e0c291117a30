// The program's start-up without a display: the window's steps in their order
// over any log sink, the setup directory's lock, the stores a step may or may
// not create, and what the search is given.
#include "app/session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/message_log.h"
#include "common/program_files.h"
#include "common/testsupport/test_support.h"
#include "options/clock.h"
#include "options/options.h"
#include "storage/personal_store.h"
#include "storage/word_index.h"

namespace tavik {
namespace {

// Each test runs in a fresh temporary directory that is also made the current directory, with the
// shared state's SetupDir pointing at it, so every store a session creates lands there and is
// removed with it. TearDown restores the previous current directory before the temporary one is
// deleted.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    state.SetupDir = Setup();
  }
  void TearDown() override { QDir::setCurrent(m_previousDir); }

  // Ends in '/', the form that LockSetupDir and SetupDir are given here and that the expected log
  // texts such as "No Thesaurus.mdb in <dir>/" are built from.
  QString Setup() const { return m_dir.path() + u'/'; }
  bool Exists(const char* name) const { return QFile::exists(Setup() + QLatin1String(name)); }
  // Returns the index of the first output-log line containing part, or -1 when no line does.
  // Comparing two such indices checks the order in which the session logged its messages.
  qsizetype FirstLineWith(const QString& part) const {
    const QStringList lines = log.Texts(kOutputLog);
    for (qsizetype i = 0; i < lines.size(); ++i)
      if (lines[i].contains(part)) return i;
    return -1;
  }

  QTemporaryDir m_dir;
  QString m_previousDir;
  // The same state, log, pump, prompt and clock are handed to every Session a test builds.
  // RecordingLog keeps the texts that FirstLineWith searches.
  SharedState state;
  test::RecordingLog log;
  NullPump pump;
  test::ScriptedPrompt prompt;
  SystemClock clock;
};

TEST_F(SessionTest, TheStartUpStepsOpenTheStoresInOrderAndReportTheMissingOnes) {
  Session session(state, log, pump, prompt, clock);
  ASSERT_TRUE(session.LockSetupDir(Setup()).ok());
  // False because the empty temporary directory has no Thesaurus.mdb. Its message must reach the
  // log before the stop-word message checked at the end.
  EXPECT_FALSE(session.ProbeThesaurus());
  ASSERT_TRUE(session.OpenWordIndex());
  session.ApplyStartValues();
  // Checked after ApplyStartValues because the callback and later steps dereference options().
  ASSERT_NE(session.options(), nullptr);
  ASSERT_NE(session.indexCreation(), nullptr);
  session.OpenLogFiles();

  // The tree is shown while the sources are those of the last run: the word
  // index and the personal store are open and the options have their lists.
  bool shown = false;
  // The flag proves the callback ran at all. A callback that is never called would leave its
  // expectations unchecked and the test would still pass.
  ASSERT_TRUE(session.OpenPersonal([&] {
    shown = true;
    EXPECT_TRUE(session.wordIndex().IsOpen());
    EXPECT_TRUE(session.personal().IsOpen());
    EXPECT_FALSE(session.options()->wordIndex().IndexExtensions.isEmpty());
  }));
  EXPECT_TRUE(shown);
  // False as well: no StopWords.mdb has been put into the setup directory.
  EXPECT_FALSE(session.OpenStopWords());

  EXPECT_TRUE(Exists(kWordIndexFileName));
  EXPECT_TRUE(Exists(kPersonalFileName));
  EXPECT_TRUE(Exists(kSchemaFileName));
  // With a RecordingLog as the sink, OpenLogFiles writes no log file.
  EXPECT_FALSE(Exists(kLogFileName)) << "only the window's message log keeps a log file";
  const qsizetype thesaurus = FirstLineWith(QStringLiteral("No Thesaurus.mdb in ") + Setup());
  const qsizetype stopWords = FirstLineWith(QStringLiteral("No StopWords.mdb in ") + Setup());
  ASSERT_GE(thesaurus, 0);
  // If the stop-word message were missing, stopWords would be -1 and this check would fail too.
  EXPECT_GT(stopWords, thesaurus);
  session.Shutdown();
  EXPECT_FALSE(session.wordIndex().IsOpen());
}

TEST_F(SessionTest, TheWindowsMessageLogKeepsTheLogFile) {
  // Built outside the session's block so that it outlives the Session. That lets the test check,
  // after the Session is destroyed, that the log file is closed and remains on disk.
  MessageLog messages(pump);
  {
    Session session(state, messages, pump, prompt, clock);
    EXPECT_EQ(session.messageLog(), &messages);
    session.ApplyStartValues();
    session.OpenLogFiles();
    EXPECT_TRUE(messages.LogFileOpen());
  }
  EXPECT_FALSE(messages.LogFileOpen()) << "the session closes it";
  EXPECT_TRUE(Exists(kLogFileName));
}

TEST_F(SessionTest, TheLockIsTakenOnTheDirectoryInUse) {
  QTemporaryDir other;
  // Held through unique_ptr so that reset() can destroy the first session in the middle of the
  // test.
  auto first = std::make_unique<Session>(state, log, pump, prompt, clock);
  ASSERT_TRUE(first->LockSetupDir(Setup()).ok());
  Session second(state, log, pump, prompt, clock);
  EXPECT_EQ(second.LockSetupDir(Setup()).kind(), ErrorKind::Busy);
  // second now holds the other directory's lock while third takes this one, which shows that locks
  // are kept per directory.
  EXPECT_TRUE(second.LockSetupDir(other.path() + u'/').ok());
  first.reset();
  Session third(state, log, pump, prompt, clock);
  EXPECT_TRUE(third.LockSetupDir(Setup()).ok()) << "the lock ends with its session";
}

TEST_F(SessionTest, OnlyCreateWhenMissingMakesAStore) {
  const struct {
    const char* file;
    Status (Session::*open)(StoreOpening);
  } stores[] = {{kWordIndexFileName, &Session::OpenWordIndexStore},
                {kPersonalFileName, &Session::OpenPersonalStore}};
  // The member-function pointers run the same checks on both stores. The inner block destroys the
  // first session before `again` reopens, so ExistingOnly finds the file left on disk.
  for (const auto& store : stores) {
    {
      Session session(state, log, pump, prompt, clock);
      EXPECT_EQ((session.*store.open)(StoreOpening::ExistingOnly).kind(), ErrorKind::NotFound) << store.file;
      EXPECT_FALSE(Exists(store.file));
      EXPECT_TRUE((session.*store.open)(StoreOpening::CreateWhenMissing).ok()) << store.file;
      EXPECT_TRUE(Exists(store.file));
    }
    Session again(state, log, pump, prompt, clock);
    EXPECT_TRUE((again.*store.open)(StoreOpening::ExistingOnly).ok()) << store.file;
  }
}

// Each case pairs a setting given at start with its origin, and a setting kept in the personal
// store. Example: "blank option over kept" has an empty setting with Origin::Option. It reports
// the setup directory with "(from --index)", so an explicit empty --index beats the kept shared
// index.
TEST_F(SessionTest, AWordIndexGivenAtStartWinsOverTheKeptOneAndTheLogSaysWhence) {
  using Origin = SharedState::IndexOrigin;
  // No server listens in a socket directory that does not exist: each open fails
  // at once, after the choice the log line reports.
  const QString kept = QStringLiteral("host=/nonexistent-tavik-socket dbname=kept");
  const QString given = QStringLiteral("host=/nonexistent-tavik-socket dbname=given");
  const struct {
    const char* name;
    QString setting;
    Origin origin;
    QString kept;
    QString line;
  } cases[] = {
      {"nothing anywhere", {}, Origin::None, {}, QStringLiteral("Word index: ") + Setup()},
      {"kept only",
       {},
       Origin::None,
       kept,
       QStringLiteral("Word index: shared, local/kept (set in Options)")},
      {"environment over kept", given, Origin::Environment, kept,
       QStringLiteral("Word index: shared, local/given (from TAVIK_INDEX)")},
      {"option over kept", given, Origin::Option, kept,
       QStringLiteral("Word index: shared, local/given (from --index)")},
      {"blank option over kept",
       {},
       Origin::Option,
       kept,
       QStringLiteral("Word index: ") + Setup() + QStringLiteral(" (from --index)")},
  };
  for (const auto& c : cases) {
    {
      // The kept setting is written through its own index and personal store, which end with the
      // block before the Session opens the same files.
      WordIndex index(log);
      PersonalStore personal(log, index);
      ASSERT_TRUE(personal.OpenPersonalDb(Setup()));
      ASSERT_TRUE(personal.SaveWordIndexSetting(c.kept).ok());
    }
    SharedState start;
    start.SetupDir = Setup();
    start.WordIndexSetting = c.setting;
    start.WordIndexOrigin = c.origin;
    Session session(start, log, pump, prompt, clock);
    (void)session.OpenWordIndexStore(StoreOpening::CreateWhenMissing);
    EXPECT_EQ(session.WordIndexLine(), c.line) << c.name;
    session.MakeEngines();
    // MakeEngines hands the same line to the options' label for the index in use.
    EXPECT_EQ(session.options()->wordIndex().lblWordIndexInUse, c.line) << c.name;
  }
}

TEST_F(SessionTest, TheSearchAsksTheStopWordStore) {
  Session session(state, log, pump, prompt, clock);
  const SearchServices before = session.MakeSearchServices(pump);
  EXPECT_FALSE(before.isStopWord(QStringLiteral("the"))) << "no store: no stop words";
  // Copies the built StopWords.mdb from the build tree's data folder into the setup directory.
  // Services made before this copy keep answering false.
  ASSERT_TRUE(QFile::copy(test::BinaryDir() + QStringLiteral("/data/StopWords.mdb"),
                          Setup() + QLatin1String(kStopWordsFileName)));
  ASSERT_TRUE(session.OpenStopWordsStore());
  const SearchServices services = session.MakeSearchServices(pump);
  EXPECT_TRUE(services.isStopWord(QStringLiteral("the")));
  EXPECT_FALSE(services.isStopWord(QStringLiteral("house")));
  // The services refer to the session's own word index and to the pump passed in, not to copies;
  // this is checked by address.
  EXPECT_EQ(&services.wordIndex, &session.wordIndex());
  EXPECT_EQ(&services.pump, &pump);
}

}  // namespace
}  // namespace tavik
