// The copy, move and restore commands: what happens to the files, the word
// index's source entries, the tree's texts, the restore records and the log.
#include "results/result_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "common/native_files.h"
#include "common/paths.h"
#include "results/query_text.h"
#include "results/testsupport/results_fixture.h"

namespace tavik {
namespace {

// A file system whose rename never succeeds. It gives EEXIST when the target exists, ENOENT for an
// empty source path and EXDEV otherwise, the error of a rename between file systems. The move code
// must then fall back to copying and removing; every other operation comes from FileSystem.
class AcrossVolumes final : public FileSystem {
 public:
  int RenameNoReplace(const QString& from, const QString& to) override {
    ++renames;
    return PathExists(to) ? EEXIST : (from.isEmpty() ? ENOENT : EXDEV);
  }
  // Counts rename attempts; the cross-volume test expects exactly one, so the fallback does not
  // retry the rename.
  int renames = 0;
};

// ResultStores supplies the word index, the personal store, the log and the scratch-space helpers
// (Dir, Write, Query, At, Source) used below.
class ResultFilesTest : public ::testing::Test, protected test::ResultStores {
 protected:
  // The deposit is marked chosen, so no test is asked for a directory unless it clears the flag.
  // The deposit root is fixed, so a test can check which root the free-space check asked. The free
  // bytes come from m_free, so a test can lower them before a command.
  void SetUp() override {
    m_state.DepositDir = Dir(QStringLiteral("deposit"));
    m_state.DepositChosen = true;
    m_files.SetDepositRoot([] { return QStringLiteral("/deposit-volume/"); });
    m_files.SetFreeBytes([this](const QString& root) {
      m_askedRoot = root;
      return m_free;
    });
  }
  // Adds the query's tree nodes under the index it is about to take, then stores it. The returned
  // reference points into m_queries, and the commands rewrite labels in that stored copy, which is
  // what the tests read back. A later Run can reallocate the vector, so a reference is only used
  // until the next Run.
  QueryRecord& Run(QueryRecord query) {
    m_tree.AddQueryNodes(query, int(m_queries.size()));
    m_queries.push_back(query);
    return m_queries.back();
  }
  NodeRef QueryNode(const QueryRecord& q) const {
    return {q.NodeKey, m_nodes.Find(q.NodeKey)->text, kRootText};
  }
  // The key and the parent text are what FindResultLocation matches: the location's label and the
  // query node's text.
  NodeRef ResultNode(const QueryRecord& q, int i) const {
    const QString text = m_nodes.Find(q.NodeKey)->text;
    return {ResultNodeKey(q.Locations[size_t(i)].Label, text), q.Locations[size_t(i)].Label, text};
  }
  // A file with content in a directory of the scratch space, indexed as a source.
  QString File(const QString& dir, const QString& name, const QByteArray& bytes = "content") {
    return Write(Dir(dir) + name, bytes);
  }
  // Plain concatenation works because Dir gives directories that end in a separator.
  QString Deposit(const QString& name) const { return m_state.DepositDir + name; }
  // Only output-log lines, the ones the commands write.
  QStringList Logged() const { return log.Texts(kOutputLog); }

  SharedState m_state;
  test::ScriptedPrompt m_prompt;
  std::vector<QueryRecord> m_queries;
  MemoryTree m_nodes;
  // Members are built in declaration order. The tree and ResultFiles therefore come after the
  // state, the prompt, the query list and the node tree they hold references to. Moving these
  // lines above those members would hand over unconstructed objects.
  ResultTree m_tree{m_queries, m_nodes, m_index, m_personal, log};
  ResultFiles m_files{m_tree, m_index, m_personal, m_state, log, m_prompt};
  // 1 << 40 is 1099511627776 bytes, far above any test file, so moves pass the space check unless
  // a test lowers it.
  qint64 m_free = qint64(1) << 40;
  QString m_askedRoot;
};

// Selecting the root in both modes gives no log line, no file and no prompt.
TEST_F(ResultFilesTest, CopyingOrMovingTheRootDoesNothing) {
  const QString a = File(QStringLiteral("a"), QStringLiteral("x.txt"));
  Run(Query(QStringLiteral("w"), 1, {At(Source(a))}));
  // Drops the lines logged while the query was built, so Logged sees only the command's own lines.
  log.messages.clear();
  m_files.CopyMoveSelected({kRootKey, kRootText, QString()}, ResultFiles::Mode::Copy);
  m_files.CopyMoveSelected({kRootKey, kRootText, QString()}, ResultFiles::Mode::Move);
  EXPECT_TRUE(log.messages.empty());
  EXPECT_FALSE(QFileInfo::exists(Deposit(QStringLiteral("x.txt"))));
  EXPECT_TRUE(m_prompt.asked.isEmpty());
}

TEST_F(ResultFilesTest, CopyingAQueryCopiesAFileThatIsAResultTwiceOnce) {
  // Two sheets of one workbook are two results of one file.
  const QString book = File(QStringLiteral("a"), QStringLiteral("book.xls"), "workbook bytes");
  const QString note = File(QStringLiteral("a"), QStringLiteral("note.txt"), "note");
  // A stale deposit copy, to show that a copy replaces it.
  Write(Deposit(QStringLiteral("note.txt")), "an older copy");
  // The workbook is a result twice, yet the log has one "Copying" line for it: the Sheet2 location
  // is skipped by its name.
  QueryRecord& q = Run(Query(QStringLiteral("w"), 1,
                             {At(Source(book, QStringLiteral("Sheet1"))), At(Source(note)),
                              At(Source(book, QStringLiteral("Sheet2")), 1, 1)}));
  log.messages.clear();
  m_files.CopyMoveSelected(QueryNode(q), ResultFiles::Mode::Copy);
  EXPECT_EQ(Logged(), (QStringList{QStringLiteral("Copying ") + book, QStringLiteral("Copying ") + note,
                                   QStringLiteral("Copying completed.")}));
  EXPECT_TRUE(QFileInfo::exists(Deposit(QStringLiteral("book.xls"))));
  EXPECT_TRUE(QFileInfo::exists(book)) << "a copy leaves the original";
  QFile copied(Deposit(QStringLiteral("note.txt")));
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), "note") << "an existing copy is overwritten";
  EXPECT_TRUE(m_prompt.asked.isEmpty()) << "a copy checks no free space";
}

// Four commands are run. The first is a result whose file exists. The second is a result whose
// indexed path is gone: the lookup passes, so the copy itself fails with a warning. The third is a
// result key that no query holds. The fourth is a query text that no query has; it is a move, yet
// it stops at the query lookup before any space check.
TEST_F(ResultFilesTest, CopyingOneResultAndItsFailures) {
  const QString a = File(QStringLiteral("a"), QStringLiteral("x.txt"));
  QueryRecord& q =
      Run(Query(QStringLiteral("w"), 1, {At(Source(a)), At(Source(QStringLiteral("/gone/y.txt")))}));
  log.messages.clear();
  m_files.CopyMoveSelected(ResultNode(q, 0), ResultFiles::Mode::Copy);
  m_files.CopyMoveSelected(ResultNode(q, 1), ResultFiles::Mode::Copy);
  m_files.CopyMoveSelected(
      {QStringLiteral("Result9. <none>%x"), QStringLiteral("Result9. <none>"), QStringLiteral("x")},
      ResultFiles::Mode::Copy);
  m_files.CopyMoveSelected({QStringLiteral("Stray Query"), QStringLiteral("Stray"), kRootText},
                           ResultFiles::Mode::Move);
  EXPECT_EQ(Logged(), (QStringList{QStringLiteral("Copying ") + a, QStringLiteral("Copying /gone/y.txt"),
                                   QStringLiteral("WARNING: Failed to copy."),
                                   QStringLiteral("ERROR: Failed to copy query result."),
                                   QStringLiteral("ERROR: Failed to move query.")}));
  EXPECT_TRUE(QFileInfo::exists(Deposit(QStringLiteral("x.txt"))));
}

TEST_F(ResultFilesTest, MovingAQueryMovesEachFileAndTheIndexTreeAndRestoreRecordsFollow) {
  const QString book = File(QStringLiteral("a"), QStringLiteral("book.xls"), "workbook bytes");
  const QString note = File(QStringLiteral("b"), QStringLiteral("note.txt"), "note");
  QueryRecord& q = Run(Query(QStringLiteral("w"), 2,
                             {At(Source(book, QStringLiteral("Sheet1"))), At(Source(note)),
                              At(Source(book, QStringLiteral("Sheet2")))}));
  log.messages.clear();
  // Moving the query node moves each file once. The word index, the stored labels, the node texts
  // and the restore records all follow.
  m_files.CopyMoveSelected(QueryNode(q), ResultFiles::Mode::Move);
  EXPECT_TRUE(m_index.LoadSources());  // what the move command does after the files moved

  EXPECT_EQ(Logged(), (QStringList{QStringLiteral("Moving ") + book, QStringLiteral("Moving ") + note,
                                   QStringLiteral("Moving completed.")}));
  EXPECT_FALSE(QFileInfo::exists(book));
  EXPECT_TRUE(QFileInfo::exists(Deposit(QStringLiteral("book.xls"))));
  EXPECT_TRUE(QFileInfo::exists(Deposit(QStringLiteral("note.txt"))));
  // The space check asked the deposit volume's root.
  EXPECT_EQ(m_askedRoot, QStringLiteral("/deposit-volume/"));
  // Both tables of the workbook now live at the deposit.
  EXPECT_GE(m_index.GetSourceId(Deposit(QStringLiteral("book.xls")), QStringLiteral("Sheet1")), 0);
  EXPECT_GE(m_index.GetSourceId(Deposit(QStringLiteral("book.xls")), QStringLiteral("Sheet2")), 0);
  // No entry is left for the workbook under its old path.
  EXPECT_EQ(m_index.GetSourceId(book, QStringLiteral("Sheet1")), -1);
  // The tree and the labels name the new place.
  EXPECT_EQ(q.Locations[1].Label, QStringLiteral("Result2. <") + Deposit(QStringLiteral("note.txt")) +
                                      QStringLiteral(">-<<file>>-<1, 1>"));
  EXPECT_EQ(m_nodes.ChildTexts(q.NodeKey)[2], QStringLiteral("Result3. <") +
                                                  Deposit(QStringLiteral("book.xls")) +
                                                  QStringLiteral(">-<Sheet2>-<1, 1>"));
  // There is one record per moved file, in move order, each holding the directory the file came
  // from.
  QStringList oldDirs, names;
  ASSERT_TRUE(m_personal.GetRestoreRecords(m_state.DepositDir, oldDirs, names));
  EXPECT_EQ(names, (QStringList{QStringLiteral("book.xls"), QStringLiteral("note.txt")}));
  EXPECT_EQ(oldDirs, (QStringList{Dir(QStringLiteral("a")), Dir(QStringLiteral("b"))}));
}

// Each file is 10 bytes. The query move needs 20, and 20 < 20 fails, so the prompt appears once
// and nothing moves. The single result then needs 10, which fits.
TEST_F(ResultFilesTest, WithoutSpaceOnTheDepositVolumeNothingMoves) {
  const QString a = File(QStringLiteral("a"), QStringLiteral("x.txt"), "0123456789");
  const QString b = File(QStringLiteral("b"), QStringLiteral("y.txt"), "0123456789");
  QueryRecord& q = Run(Query(QStringLiteral("w"), 1, {At(Source(a)), At(Source(b))}));
  m_free = 20;  // 20 bytes required: not less than what is free
  log.messages.clear();
  m_files.CopyMoveSelected(QueryNode(q), ResultFiles::Mode::Move);
  m_files.CopyMoveSelected(ResultNode(q, 0), ResultFiles::Mode::Move);  // 10 < 20 fits
  EXPECT_EQ(m_prompt.asked,
            QStringList{QStringLiteral("Total Storage Required = 20.\nTotal Storage Needed = 20.\n\n"
                                       "Free up space. Operation aborted!")});
  // The refused query move logs nothing; only the single move's line appears.
  EXPECT_EQ(Logged(), QStringList{QStringLiteral("Moving ") + a});
  EXPECT_TRUE(QFileInfo::exists(b));

  m_free = -1;  // the volume cannot be asked
  // -1 gives false, with a warning instead of a prompt.
  EXPECT_FALSE(m_files.HasDiskSpace(1));
}

// Unlike a copy, a move never replaces a deposit file. The second x.txt fails with a warning and
// stays where it was, and the deposit keeps the first file's bytes.
TEST_F(ResultFilesTest, ASecondFileOfTheSameNameCannotMoveOverTheFirst) {
  const QString a = File(QStringLiteral("a"), QStringLiteral("x.txt"), "first");
  const QString b = File(QStringLiteral("b"), QStringLiteral("x.txt"), "second");
  QueryRecord& q = Run(Query(QStringLiteral("w"), 1, {At(Source(a)), At(Source(b))}));
  log.messages.clear();
  m_files.CopyMoveSelected(ResultNode(q, 0), ResultFiles::Mode::Move);
  m_files.CopyMoveSelected(ResultNode(q, 1), ResultFiles::Mode::Move);
  EXPECT_EQ(Logged(), (QStringList{QStringLiteral("Moving ") + a, QStringLiteral("Moving ") + b,
                                   QStringLiteral("WARNING: Failed to move.")}));
  EXPECT_TRUE(QFileInfo::exists(b));
  QFile first(Deposit(QStringLiteral("x.txt")));
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  EXPECT_EQ(first.readAll(), "first");
}

// The only rename returns EXDEV, yet the file still ends up at the deposit with its 5 bytes and
// the original is gone. A restore record is written as for any other move.
TEST_F(ResultFilesTest, AMoveAcrossFileSystemsCopiesAndRemovesTheOriginal) {
  AcrossVolumes fs;
  m_files.SetFileSystem(fs);
  const QString a = File(QStringLiteral("a"), QStringLiteral("x.txt"), "bytes");
  QueryRecord& q = Run(Query(QStringLiteral("w"), 1, {At(Source(a))}));
  m_files.CopyMoveSelected(ResultNode(q, 0), ResultFiles::Mode::Move);
  EXPECT_EQ(fs.renames, 1);
  EXPECT_FALSE(QFileInfo::exists(a));
  EXPECT_EQ(QFileInfo(Deposit(QStringLiteral("x.txt"))).size(), 5);
  EXPECT_TRUE(m_personal.HasRestoreRecord(m_state.DepositDir));
}

TEST_F(ResultFilesTest, RestoreMovesBackWhatItCanAndKeepsTheRecordOfWhatFailed) {
  const QString a = File(QStringLiteral("a"), QStringLiteral("x.txt"), "x");
  const QString b = File(QStringLiteral("b"), QStringLiteral("y.txt"), "y");
  QueryRecord& q = Run(Query(QStringLiteral("w"), 1, {At(Source(a)), At(Source(b))}));
  m_files.CopyMoveSelected(QueryNode(q), ResultFiles::Mode::Move);
  EXPECT_TRUE(m_index.LoadSources());
  // After both files have moved, a new file at y.txt's old place blocks its way back.
  Write(b, "a new file took its place");  // y.txt cannot come back
  log.messages.clear();

  // x.txt comes back, and its index entry and label name its old path again. y.txt fails and stays
  // at the deposit, keeping both its index entry there and its restore record.
  m_files.RestoreFiles();
  EXPECT_EQ(Logged(), (QStringList{QStringLiteral("Restoring Item: ") + Deposit(QStringLiteral("x.txt")),
                                   QStringLiteral("Restoring Item: ") + Deposit(QStringLiteral("y.txt")),
                                   QStringLiteral("ERROR: Failed to restore y.txt."),
                                   QStringLiteral("Restore completed.")}));
  EXPECT_TRUE(QFileInfo::exists(a));
  EXPECT_TRUE(QFileInfo::exists(Deposit(QStringLiteral("y.txt"))));
  EXPECT_GE(m_index.GetSourceId(a, kFileTableName), 0);
  EXPECT_GE(m_index.GetSourceId(Deposit(QStringLiteral("y.txt")), kFileTableName), 0);
  EXPECT_EQ(q.Locations[0].Label, QStringLiteral("Result1. <") + a + QStringLiteral(">-<<file>>-<1, 1>"));
  QStringList oldDirs, names;
  ASSERT_TRUE(m_personal.GetRestoreRecords(m_state.DepositDir, oldDirs, names));
  EXPECT_EQ(names, QStringList{QStringLiteral("y.txt")});

  // Once the way is clear the remaining file comes back and no record is left.
  QFile::remove(b);
  m_files.RestoreFiles();
  EXPECT_TRUE(QFileInfo::exists(b));
  EXPECT_FALSE(m_personal.HasRestoreRecord(m_state.DepositDir));
  log.messages.clear();
  // A third restore finds no records and logs nothing, not even "Restore completed.".
  m_files.RestoreFiles();
  EXPECT_TRUE(log.messages.empty()) << "with no records nothing happens";
}

// The 10-byte file is moved while space is ample. Then 5 free bytes are too few to bring it back:
// one prompt appears, the file stays at the deposit and its record is kept.
TEST_F(ResultFilesTest, RestoreChecksTheSpaceFirstAndMovesNothingWithoutIt) {
  const QString a = File(QStringLiteral("a"), QStringLiteral("x.txt"), "0123456789");
  QueryRecord& q = Run(Query(QStringLiteral("w"), 1, {At(Source(a))}));
  m_files.CopyMoveSelected(QueryNode(q), ResultFiles::Mode::Move);
  m_free = 5;
  m_files.RestoreFiles();
  EXPECT_EQ(m_prompt.asked.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(a));
  EXPECT_TRUE(m_personal.HasRestoreRecord(m_state.DepositDir));
}

// Until the user picks a deposit directory, DepositDir is only the directory
// the program started in: copy and move ask first and write nothing on Cancel.
TEST_F(ResultFilesTest, WithNoDepositChosenCopyAndMoveAskForOne) {
  const QString a = File(QStringLiteral("a"), QStringLiteral("x.txt"));
  QueryRecord& q = Run(Query(QStringLiteral("w"), 1, {At(Source(a))}));
  const QString startDir = Dir(QStringLiteral("start"));
  const QString picked = Dir(QStringLiteral("picked"));
  // The cases are a copy of a result, a copy of a query and a move of a result; each is first
  // cancelled and then given a directory.
  const struct {
    ResultFiles::Mode mode;
    bool query;
    const char* cancelled;
  } cases[] = {
      {ResultFiles::Mode::Copy, false, "Copying cancelled: no deposit directory chosen."},
      {ResultFiles::Mode::Copy, true, "Copying cancelled: no deposit directory chosen."},
      {ResultFiles::Mode::Move, false, "Moving cancelled: no deposit directory chosen."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cancelled);
    // Each case starts from an unchosen deposit at startDir and an empty record of where the
    // chooser opened.
    m_state.DepositDir = startDir;
    m_state.DepositChosen = false;
    m_prompt.directoryStarts.clear();
    log.messages.clear();
    const NodeRef node = c.query ? QueryNode(q) : ResultNode(q, 0);
    m_files.CopyMoveSelected(node, c.mode);  // the chooser is cancelled
    // The chooser opened exactly once, at the current DepositDir.
    EXPECT_EQ(m_prompt.directoryStarts, QStringList{startDir});
    EXPECT_EQ(Logged(), QStringList{QString::fromUtf8(c.cancelled)});
    // Cancel wrote nothing into the unchosen deposit.
    EXPECT_TRUE(QDir(startDir).isEmpty(QDir::Files));
    EXPECT_FALSE(m_state.DepositChosen);

    // The picked directory is scripted without its trailing separator; the state then holds it
    // with one, equal to picked.
    m_prompt.directories.push_back(picked.chopped(1));
    m_files.CopyMoveSelected(node, c.mode);
    EXPECT_EQ(m_state.DepositDir, picked);
    EXPECT_TRUE(m_state.DepositChosen);
    EXPECT_TRUE(QFileInfo::exists(picked + QStringLiteral("x.txt")));
    EXPECT_TRUE(QDir(startDir).isEmpty(QDir::Files));
    // Removes the deposited file, so the next case's copy or move finds no target already in
    // place.
    QFile::remove(picked + QStringLiteral("x.txt"));
  }
  m_prompt.directoryStarts.clear();
  m_files.CopyMoveSelected(QueryNode(q), ResultFiles::Mode::Copy);
  EXPECT_TRUE(m_prompt.directoryStarts.isEmpty()) << "a deposit once chosen is not asked for again";
  m_state.DepositChosen = false;
  m_files.CopyMoveSelected({kRootKey, kRootText, QString()}, ResultFiles::Mode::Copy);
  EXPECT_TRUE(m_prompt.directoryStarts.isEmpty()) << "the root asks nothing";
}

// A dBASE, Paradox or FoxPro table lives in a directory that is the database:
// there is no file of the table alone to copy or move.
TEST_F(ResultFilesTest, ATableOfADirectoryDatabaseSaysWhyItCannotBeCopiedOrMoved) {
  // The database is a directory holding a table file; its tables PEOPLE and PLACES are registered
  // under the directory's path.
  const QString db = Dir(QStringLiteral("dbase"));
  Write(db + QStringLiteral("PEOPLE.DBF"), "table");
  const QString note = File(QStringLiteral("a"), QStringLiteral("note.txt"));
  QueryRecord& q = Run(Query(QStringLiteral("w"), 1,
                             {At(Source(db, QStringLiteral("PEOPLE"))), At(Source(note)),
                              At(Source(db, QStringLiteral("PLACES")), 1, 2)}));
  const QString copyWhy = QStringLiteral("WARNING: a table inside ") + db +
                          QStringLiteral(" cannot be copied; copy the database file.");
  const QString moveWhy = QStringLiteral("WARNING: a table inside ") + db +
                          QStringLiteral(" cannot be moved; move the database file.");
  log.messages.clear();
  // The single copy warns. The query copy warns once for both tables, because the set suppresses
  // the second, and still copies note.txt. The single move warns with the move text.
  m_files.CopyMoveSelected(ResultNode(q, 0), ResultFiles::Mode::Copy);
  m_files.CopyMoveSelected(QueryNode(q), ResultFiles::Mode::Copy);
  m_files.CopyMoveSelected(ResultNode(q, 2), ResultFiles::Mode::Move);
  EXPECT_EQ(Logged(), (QStringList{copyWhy, copyWhy, QStringLiteral("Copying ") + note,
                                   QStringLiteral("Copying completed."), moveWhy}));
  // Only note.txt reached the deposit, and the table file stayed in its database.
  EXPECT_EQ(QDir(m_state.DepositDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("note.txt")});
  EXPECT_TRUE(QFileInfo::exists(db + QStringLiteral("PEOPLE.DBF")));
}

// Names that are not UTF-8 are copied, moved and restored by their exact bytes,
// also when a move across file systems copies; two names that differ only in
// such bytes stay two files.
TEST_F(ResultFilesTest, NamesThatAreNotUtf8KeepTheirBytesThroughCopyMoveAndRestore) {
  // Two names that differ in two bytes, neither of them valid UTF-8; the list order is the order
  // RawNamesIn is expected to report.
  const QList<QByteArray> names = {"r\xe8sum\xe8.txt", "r\xe9sum\xe9.txt"};  // readdir's order
  // The same copy, move and restore run once on the real file system and once on AcrossVolumes,
  // where every move becomes a copy and remove. Each pass uses its own directory and query text.
  for (const bool acrossVolumes : {false, true}) {
    SCOPED_TRACE(acrossVolumes ? "across file systems" : "one file system");
    AcrossVolumes across;
    FileSystem& fs = acrossVolumes ? static_cast<FileSystem&>(across) : RealFileSystem();
    m_files.SetFileSystem(fs);
    const QString dir = Dir(acrossVolumes ? QStringLiteral("x") : QStringLiteral("y"));
    // Raw byte paths let the checks read names and contents without a QString round trip.
    const QByteArray home = PathBytes(dir), deposit = PathBytes(m_state.DepositDir);
    std::vector<Location> at;
    for (const QByteArray& name : names) {
      test::WriteRawFile(home + name, name);
      // The source path is built from the bytes by PathFromBytes; this is the path the commands
      // receive.
      at.push_back(At(Source(dir + PathFromBytes(name))));
    }
    QueryRecord& q = Run(Query(acrossVolumes ? QStringLiteral("across") : QStringLiteral("within"), 1, at));

    // Both files land in the deposit. Deduplication by name keeps them apart only because each
    // name keeps its own bytes.
    m_files.CopyMoveSelected(QueryNode(q), ResultFiles::Mode::Copy);
    EXPECT_EQ(test::RawNamesIn(deposit), names);
    for (const QByteArray& name : names) EXPECT_EQ(test::ReadRawFile(deposit + name), name);
    // The deposit is emptied so the move finds no existing targets, which a move refuses to
    // replace.
    test::RemoveRawTree(deposit);
    test::MakeRawDir(deposit);

    m_files.CopyMoveSelected(QueryNode(q), ResultFiles::Mode::Move);
    // The reload lets the renamed entries be looked up under the deposit path, both by the checks
    // and by the restore that follows.
    ASSERT_TRUE(m_index.LoadSources());
    EXPECT_EQ(test::RawNamesIn(home), QList<QByteArray>());
    EXPECT_EQ(test::RawNamesIn(deposit), names);
    for (const QByteArray& name : names) {
      EXPECT_EQ(test::ReadRawFile(deposit + name), name);
      EXPECT_GE(m_index.GetSourceId(m_state.DepositDir + PathFromBytes(name), kFileTableName), 0);
    }

    m_files.RestoreFiles();
    ASSERT_TRUE(m_index.LoadSources());
    EXPECT_EQ(test::RawNamesIn(deposit), QList<QByteArray>());
    EXPECT_EQ(test::RawNamesIn(home), names);
    for (const QByteArray& name : names) {
      EXPECT_EQ(test::ReadRawFile(home + name), name);
      EXPECT_GE(m_index.GetSourceId(dir + PathFromBytes(name), kFileTableName), 0);
    }
    // Every record was used and no restore failed; if the check fails, the whole log is printed.
    EXPECT_FALSE(m_personal.HasRestoreRecord(m_state.DepositDir));
    EXPECT_FALSE(log.Contains(QStringLiteral("ERROR: Failed to restore")))
        << Logged().join(u'\n').toStdString();
    // The home directory is removed at the end of each pass.
    test::RemoveRawTree(home);
  }
}

}  // namespace
}  // namespace tavik
