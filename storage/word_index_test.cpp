// The word index: creation, case-blind words, unique locations, the source test of
// the indexer, the in-memory source table and pruning of vanished sources.
#include "storage/word_index.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "common/testsupport/test_support.h"
#include "lan/source_probe.h"

namespace tavik {
namespace {

using test::RecordingLog;

const QString kPassword = QStringLiteral("test-password");

class WordIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(m_index.OpenWordIndexDb(SetupDir())) << m_index.LastError().message().toStdString();
  }
  QString SetupDir() const { return m_dir.path() + QLatin1Char('/'); }
  QString StorePath() const { return SetupDir() + QStringLiteral("WordIndex.mdb"); }
  void Reopen() {
    m_index.CloseWordIndexDb();
    ASSERT_TRUE(m_index.OpenWordIndexDb(SetupDir()));
  }
  qint64 AddSource(const QString& source, const QString& table = kFileTableName) {
    bool changed = false;
    EXPECT_TRUE(m_index.AddOrUpdateSource(source, table, QDateTime::currentDateTime(), changed));
    return m_index.GetSourceId(source, table);
  }

  QTemporaryDir m_dir;
  RecordingLog m_log;
  WordIndex m_index{m_log, kPassword};
};

TEST_F(WordIndexTest, CreatingTheStoreLogsEachTableAndMakesItsIndexes) {
  const QStringList expected = {
      QStringLiteral("Creating Table tblSources..."),      QStringLiteral("Completed."),
      QStringLiteral("Creating Table tblWordLocation..."), QStringLiteral("Completed."),
      QStringLiteral("Creating Table tblWords..."),        QStringLiteral("Completed."),
  };
  EXPECT_EQ(m_log.Texts(kOutputLog), expected);
  EXPECT_EQ(m_log.Texts(), expected);

  QFile file(StorePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.read(16).startsWith("SQLite format 3"));

  Database db;
  ASSERT_TRUE(db.Open(StorePath(), kPassword, OpenMode::ReadOnly).ok());
  Result<Statement> st =
      db.Prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name;"));
  ASSERT_TRUE(st.ok());
  QStringList indexes;
  while (st->Next().value_or(false)) indexes << st->Text(0);
  EXPECT_EQ(indexes, (QStringList{QStringLiteral("SourceIdIndex"), QStringLiteral("SourceIndex"),
                                  QStringLiteral("WordIndex"), QStringLiteral("WordLocationIndex")}));

  m_log.messages.clear();
  Reopen();
  EXPECT_TRUE(m_log.messages.empty()) << "an existing store is opened as it is";
}

TEST_F(WordIndexTest, WrongPasswordFailsAndLeavesTheFileAlone) {
  ASSERT_TRUE(m_index.AddWord(QStringLiteral("kept")));
  m_index.CloseWordIndexDb();
  QFile file(StorePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
  file.close();

  RecordingLog log;
  WordIndex other(log, QStringLiteral("not the password"));
  EXPECT_FALSE(other.OpenWordIndexDb(SetupDir()));
  EXPECT_FALSE(other.IsOpen());
  EXPECT_EQ(other.GetWordId(QStringLiteral("kept")), -1);
  EXPECT_TRUE(log.messages.empty());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256), before);

  ASSERT_TRUE(m_index.OpenWordIndexDb(SetupDir()));
  EXPECT_GT(m_index.GetWordId(QStringLiteral("kept")), 0);
}

TEST_F(WordIndexTest, WordsAreOneInAnyLetterCaseAndKeepTheirFirstSpelling) {
  struct Case {
    QString first, second;
  };
  const Case cases[] = {
      {QStringLiteral("House"), QStringLiteral("house")},
      {QStringLiteral("CAFÉ"), QStringLiteral("café")},
      {QStringLiteral("ÆBLE"), QStringLiteral("æble")},
      {QStringLiteral("it's"), QStringLiteral("IT'S")},
      {QStringLiteral("a;b"), QStringLiteral("A;B")},
      {QStringLiteral("DROP TABLE tblWords"), QStringLiteral("drop table tblwords")},
      {QStringLiteral("' OR '1'='1"), QStringLiteral("' or '1'='1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first.toStdString());
    EXPECT_TRUE(m_index.AddWord(c.first));
    const qint64 id = m_index.GetWordId(c.first);
    EXPECT_GT(id, 0);
    EXPECT_FALSE(m_index.AddWord(c.second));
    EXPECT_EQ(m_index.GetWordId(c.second), id);
    EXPECT_EQ(m_index.GetWordById(id), c.first);
  }
  EXPECT_EQ(m_index.GetWordId(QStringLiteral("cafe")), -1) << "accents still count";
}

// The indexer's add-and-get gives the id a lookup gives, for a new word, for the
// same word in another case, and -1 for a word the store refuses.
TEST_F(WordIndexTest, AddingAWordAnswersItsId) {
  const qint64 before = m_index.AddWordGetId(QStringLiteral("before"));
  const qint64 id = m_index.AddWordGetId(QStringLiteral("Widget"));
  EXPECT_GT(id, before);
  EXPECT_EQ(m_index.GetWordId(QStringLiteral("widget")), id);
  EXPECT_EQ(m_index.AddWordGetId(QStringLiteral("WIDGET")), id);
  EXPECT_EQ(m_index.GetWordById(id), QStringLiteral("Widget"));
  EXPECT_EQ(m_index.AddWordGetId(QStringLiteral("before")), before);
  EXPECT_EQ(m_index.AddWordGetId(QString(51, QLatin1Char('y'))), -1);
}

// The bulk path stores exactly what one call per row would: every distinct row
// once, also across the many-row statements and the rows left over after them.
TEST_F(WordIndexTest, ManyLocationsAtOnceAreStoredOnceEach) {
  ASSERT_TRUE(m_index.AddWord(QStringLiteral("alpha")));
  const qint64 word = m_index.GetWordId(QStringLiteral("alpha"));
  const qint64 source = AddSource(QStringLiteral("/data/t.dbf"), QStringLiteral("T"));
  std::vector<WordIndex::LocationRow> rows;
  for (qint64 record = 0; record < 150; ++record) rows.push_back({word, source, record % 3, record});
  rows.push_back({word, source, 0, 0});  // already in the list
  rows.push_back({word, source, 1, 1});
  ASSERT_TRUE(m_index.AddWordLocations(rows));
  ASSERT_TRUE(m_index.AddWordLocations({{word, source, 2, 2}, {word, source, 0, 150}}));
  const std::vector<Location> locations = m_index.GetWordLocations(word);
  EXPECT_EQ(locations.size(), 151u);
  EXPECT_GT(m_index.FindWordLocation(word, source, 2, 149), 0);
  EXPECT_GT(m_index.FindWordLocation(word, source, 0, 150), 0);
  EXPECT_TRUE(m_index.AddWordLocations({}));
}

// A source read again keeps exactly its new locations, however they differ from
// the stored ones; only the rows not stored yet are left to write, and another
// source's rows stay as they were.
TEST_F(WordIndexTest, RetainingASourcesLocationsLeavesExactlyTheNewOnes) {
  using Place = std::array<qint64, 3>;  // word (0-based in `words`), field, record
  struct Case {
    const char* name;
    std::vector<Place> before, after;
    size_t toWrite;
  };
  std::vector<Case> cases = {
      {"words added, removed and kept",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
       {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
       1},
      {"unchanged", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, 0},
      {"one word more", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {4, 0, 0}}, 1},
      {"every word new", {{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {3, 0, 0}}, 2},
      {"emptied", {{0, 0, 0}, {1, 0, 0}}, {}, 0},
      {"never stored", {}, {{0, 0, 0}, {3, 0, 0}}, 2},
      {"fields and records",
       {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 2, 1}},
       {{0, 0, 0}, {0, 0, 2}, {0, 1, 0}, {1, 2, 1}},
       1},
  };
  // A table that lost its last 70 of 200 rows: more rows go than one statement deletes.
  Case shrunk{"rows removed in bulk", {}, {}, 0};
  for (qint64 r = 0; r < 200; ++r) {
    shrunk.before.push_back({r % 5, 0, r});
    if (r < 130) shrunk.after.push_back({r % 5, 0, r});
  }
  cases.push_back(shrunk);
  std::vector<qint64> words;
  for (const char* w : {"alpha", "beta", "gamma", "delta", "epsilon"})
    words.push_back(m_index.AddWordGetId(QString::fromLatin1(w)));
  auto rowsOf = [&](qint64 source, const std::vector<Place>& places) {
    std::vector<WordIndex::LocationRow> rows;
    for (const Place& p : places) rows.push_back({words[size_t(p[0])], source, p[1], p[2]});
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  auto stored = [&](qint64 source) {
    std::vector<WordIndex::LocationRow> rows;
    for (const qint64 word : words)
      for (const Location& l : m_index.GetWordLocations(word))
        if (l.Source == source) rows.push_back({word, source, l.Field, l.Record});
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  for (const Case& c : cases) {
    const QString path = QStringLiteral("/data/%1.dbf").arg(QLatin1String(c.name));
    const qint64 source = AddSource(path, QStringLiteral("T"));
    const qint64 neighbour = AddSource(path + QStringLiteral(".other"), QStringLiteral("T"));
    ASSERT_TRUE(m_index.AddWordLocations(rowsOf(source, c.before)));
    ASSERT_TRUE(m_index.AddWordLocations(rowsOf(neighbour, c.before)));

    ASSERT_TRUE(m_index.Begin());
    std::vector<WordIndex::LocationRow> rows = rowsOf(source, c.after);
    ASSERT_TRUE(m_index.RetainSourceLocations(source, rows)) << c.name;
    EXPECT_EQ(rows.size(), c.toWrite) << c.name;
    ASSERT_TRUE(m_index.AddWordLocations(rows));
    ASSERT_TRUE(m_index.Commit());

    EXPECT_EQ(stored(source), rowsOf(source, c.after)) << c.name;
    EXPECT_EQ(stored(neighbour), rowsOf(neighbour, c.before)) << c.name;
  }
}

TEST_F(WordIndexTest, UnknownWordsAndOverlongWords) {
  EXPECT_EQ(m_index.GetWordId(QStringLiteral("absent")), -1);
  EXPECT_EQ(m_index.GetWordById(12345), QStringLiteral("-1"));
  EXPECT_TRUE(m_index.AddWord(QString(50, QLatin1Char('x'))));
  EXPECT_FALSE(m_index.AddWord(QString(51, QLatin1Char('y'))));
  EXPECT_EQ(m_index.GetWordId(QString(51, QLatin1Char('y'))), -1);
}

TEST_F(WordIndexTest, ALocationIsStoredOnce) {
  ASSERT_TRUE(m_index.AddWord(QStringLiteral("alpha")));
  const qint64 word = m_index.GetWordId(QStringLiteral("alpha"));
  const qint64 source = AddSource(QStringLiteral("/data/a.txt"));
  EXPECT_EQ(m_index.FindWordLocation(word, source, 0, 0), -1);
  EXPECT_TRUE(m_index.AddWordLocation(word, source, 0, 0));
  const qint64 row = m_index.FindWordLocation(word, source, 0, 0);
  EXPECT_GT(row, 0);
  EXPECT_TRUE(m_index.AddWordLocation(word, source, 0, 0));
  EXPECT_EQ(m_index.FindWordLocation(word, source, 0, 0), row);
  EXPECT_TRUE(m_index.AddWordLocation(word, source, 2, 7));
  EXPECT_EQ(m_index.FindWordLocation(word, source, 7, 2), -1) << "field and record are not interchangeable";

  const std::vector<Location> locations = m_index.GetWordLocations(word);
  ASSERT_EQ(locations.size(), 2u);
  EXPECT_TRUE(SamePlace(locations[0], Location{QString(), source, 0, 0}));
  EXPECT_TRUE(SamePlace(locations[1], Location{QString(), source, 2, 7}));
  EXPECT_TRUE(m_index.GetWordLocations(word + 100).empty());
}

TEST_F(WordIndexTest, AddOrUpdateSourceReindexesOnlyWhatChanged) {
  const QString path = QStringLiteral("/data/it's; DROP TABLE tblSources.txt");
  const QDateTime modified = QDateTime::currentDateTime().addDays(-3).addMSecs(-QTime::currentTime().msec());
  bool changed = false;
  ASSERT_TRUE(m_index.AddOrUpdateSource(path, kFileTableName, modified, changed, 100));
  EXPECT_TRUE(changed) << "new source";
  ASSERT_EQ(m_index.SourceCount(), 1);
  const QDateTime first = m_index.GetSourceLastUpdated(path, kFileTableName);
  ASSERT_TRUE(first.isValid());
  EXPECT_LE(qAbs(first.secsTo(QDateTime::currentDateTime())), 5);
  EXPECT_EQ(m_index.Sources()[0].modified, modified);
  EXPECT_EQ(m_index.Sources()[0].size, 100);

  const struct {
    int secs;
    qint64 size;
    bool changed;
    const char* what;
  } steps[] = {
      {0, 100, false, "the same time and size"},
      {0, -1, false, "the same time, size not known"},
      {-3600, 100, true, "an older time: restored from a backup"},
      {-3600, 100, false, "that older time again"},
      {-3600, 90, true, "the same time, another size"},
      {60, 90, true, "a newer time"},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(
        m_index.AddOrUpdateSource(path, kFileTableName, modified.addSecs(step.secs), changed, step.size));
    EXPECT_EQ(changed, step.changed) << step.what;
  }
  EXPECT_EQ(m_index.Sources()[0].modified, modified.addSecs(60)) << "Sources follows the update";

  ASSERT_TRUE(
      m_index.SetSourceLastUpdated(path, kFileTableName, QDateTime(QDate(1899, 12, 30), QTime(0, 0))));
  ASSERT_TRUE(m_index.AddOrUpdateSource(path, kFileTableName, modified.addSecs(60), changed, 90));
  EXPECT_TRUE(changed) << "marked unfinished, so indexed again";
  EXPECT_GE(m_index.GetSourceLastUpdated(path, kFileTableName), first);
  EXPECT_EQ(m_index.SourceCount(), 1);
  EXPECT_GE(m_index.Sources()[0].lastUpdated, first) << "Sources follows the update";
  const QDateTime indexed = m_index.GetSourceLastUpdated(path, kFileTableName);
  ASSERT_TRUE(m_index.AddOrUpdateSource(path, kFileTableName, QDateTime(), changed));
  EXPECT_FALSE(changed) << "no time: only makes sure the row is there";
  EXPECT_EQ(m_index.GetSourceLastUpdated(path, kFileTableName), indexed);

  // A table of the same file is a source of its own; paths compare exactly.
  ASSERT_TRUE(m_index.AddOrUpdateSource(path, QStringLiteral("Customers"), first, changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(m_index.GetSourceId(path.toUpper(), kFileTableName), -1);
  EXPECT_EQ(m_index.SourceCount(), 2);
}

TEST(SourceNeedsIndexingTest, TimeOrSizeDifferingEitherWay) {
  const QDateTime indexedAt(QDate(2024, 5, 1), QTime(12, 0));
  const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
  SourceRecord stamped{1, QStringLiteral("/a.txt"), kFileTableName, indexedAt};
  stamped.modified = indexedAt.addDays(-10);
  stamped.size = 50;
  const SourceRecord legacy{2, QStringLiteral("/b.txt"), kFileTableName, indexedAt};
  SourceRecord unfinished = stamped;
  unfinished.lastUpdated = zero;
  const struct {
    const SourceRecord& stored;
    QDateTime modified;
    qint64 size;
    bool needed;
  } cases[] = {
      {stamped, stamped.modified, 50, false},
      {stamped, stamped.modified, -1, false},
      {stamped, stamped.modified.addSecs(-1), 50, true},
      {stamped, stamped.modified.addSecs(1), 50, true},
      {stamped, stamped.modified, 51, true},
      {stamped, QDateTime(), 51, false},
      {unfinished, stamped.modified, 50, true},
      {legacy, indexedAt.addSecs(-60), 50, false},
      {legacy, indexedAt, 50, false},
      {legacy, indexedAt.addSecs(60), 50, true},
  };
  int i = 0;
  for (const auto& c : cases) EXPECT_EQ(SourceNeedsIndexing(c.stored, c.modified, c.size), c.needed) << i++;
}

TEST_F(WordIndexTest, AStoreWithoutSourceStampsGetsThemAndLearnsThem) {
  m_index.CloseWordIndexDb();
  ASSERT_TRUE(QFile::remove(StorePath()));
  const QDateTime indexedAt = QDateTime::currentDateTime().addDays(-1);
  {
    Database db;
    ASSERT_TRUE(db.Open(StorePath(), kPassword, OpenMode::Create).ok());
    // The store as it was made before the sources' own times and sizes were kept.
    const QString oldSchema = QStringLiteral(
        "CREATE TABLE tblSources (Id INTEGER PRIMARY KEY AUTOINCREMENT, Source TEXT, TableName TEXT, "
        "LastUpdated TEXT);"
        "CREATE TABLE tblWordLocation (Id INTEGER PRIMARY KEY, WordId INTEGER NOT NULL, SourceId INTEGER NOT "
        "NULL, FieldId INTEGER NOT NULL, RecordId INTEGER NOT NULL);"
        "CREATE TABLE tblWords (Id INTEGER PRIMARY KEY AUTOINCREMENT, Word TEXT NOT NULL, WordKey TEXT NOT "
        "NULL);");
    ASSERT_TRUE(db.Execute(oldSchema).ok());
    Result<Statement> st = db.Prepare(
        QStringLiteral("INSERT INTO tblSources (Source, TableName, LastUpdated) VALUES (?, ?, ?);"));
    ASSERT_TRUE(st.ok());
    ASSERT_TRUE(
        st->BindAll(QStringLiteral("/old.txt"), kFileTableName, indexedAt.toUTC().toString(Qt::ISODate))
            .ok());
    ASSERT_TRUE(st->Run().ok());
  }
  ASSERT_TRUE(m_index.OpenWordIndexDb(SetupDir())) << m_index.LastError().message().toStdString();
  ASSERT_EQ(m_index.SourceCount(), 1);
  EXPECT_FALSE(m_index.Sources()[0].modified.isValid());

  // Answered by the time it was indexed, then stamped with what it is now.
  const QDateTime older = indexedAt.addDays(-5).addMSecs(-indexedAt.time().msec());
  bool changed = true;
  ASSERT_TRUE(m_index.AddOrUpdateSource(QStringLiteral("/old.txt"), kFileTableName, older, changed, 7));
  EXPECT_FALSE(changed);
  Reopen();
  EXPECT_EQ(m_index.Sources()[0].modified, older);
  ASSERT_TRUE(
      m_index.AddOrUpdateSource(QStringLiteral("/old.txt"), kFileTableName, older.addDays(-1), changed, 7));
  EXPECT_TRUE(changed);
}

TEST_F(WordIndexTest, LastUpdatedIsStoredAsIsoText) {
  AddSource(QStringLiteral("/data/a.txt"));
  m_index.CloseWordIndexDb();
  Database db;
  ASSERT_TRUE(db.Open(StorePath(), kPassword, OpenMode::ReadOnly).ok());
  Result<Statement> st = db.Prepare(QStringLiteral("SELECT LastUpdated FROM tblSources;"));
  ASSERT_TRUE(st.ok());
  ASSERT_TRUE(st->Next().value_or(false));
  const QString stored = st->Text(0);
  EXPECT_TRUE(QDateTime::fromString(stored, Qt::ISODate).isValid()) << stored.toStdString();
}

TEST_F(WordIndexTest, TheSourceTableInMemory) {
  EXPECT_TRUE(m_index.LoadSources()) << "an empty table is no failure";
  EXPECT_EQ(m_index.SourceCount(), 0);
  const qint64 a = AddSource(QStringLiteral("/data/a.txt"));
  const qint64 b = AddSource(QStringLiteral("/data/db.mdb"), QStringLiteral("Orders"));
  ASSERT_TRUE(m_index.LoadSources());
  ASSERT_EQ(m_index.SourceCount(), 2);
  EXPECT_EQ(m_index.GetSourceIndex(a), 0);
  EXPECT_EQ(m_index.GetSourceIndex(b), 1);
  EXPECT_EQ(m_index.GetSourcePath(b), QStringLiteral("/data/db.mdb"));

  SourceRecord record;
  EXPECT_TRUE(m_index.FindSourceRecord(b, record));
  EXPECT_EQ(record.tableName, QStringLiteral("Orders"));
  EXPECT_FALSE(m_index.FindSourceRecord(999, record));
  EXPECT_EQ(record.id, -1);
  EXPECT_EQ(record.source, QString());
  EXPECT_EQ(record.tableName, QString());
  EXPECT_EQ(m_index.GetSourceIndex(999), -1);
  EXPECT_EQ(m_index.GetSourcePath(999), QString());
}

TEST_F(WordIndexTest, RenameMovesOneFileOrEveryTableOfADatabase) {
  const qint64 file = AddSource(QStringLiteral("/old/a.txt"));
  const qint64 orders = AddSource(QStringLiteral("/old/db.mdb"), QStringLiteral("Orders"));
  const qint64 items = AddSource(QStringLiteral("/old/db.mdb"), QStringLiteral("Items"));
  ASSERT_TRUE(
      m_index.RenameSource(QStringLiteral("/new/a.txt"), QStringLiteral("/old/a.txt"), kFileTableName));
  ASSERT_TRUE(m_index.RenameSource(QStringLiteral("/new/db.mdb"), QStringLiteral("/old/db.mdb"),
                                   QStringLiteral("Orders")));
  EXPECT_EQ(m_index.GetSourcePath(file), QStringLiteral("/old/a.txt")) << "stale until reloaded";
  ASSERT_TRUE(m_index.LoadSources());
  EXPECT_EQ(m_index.GetSourcePath(file), QStringLiteral("/new/a.txt"));
  EXPECT_EQ(m_index.GetSourcePath(orders), QStringLiteral("/new/db.mdb"));
  EXPECT_EQ(m_index.GetSourcePath(items), QStringLiteral("/new/db.mdb"));
}

TEST_F(WordIndexTest, DeletingASourceAndItsLocations) {
  ASSERT_TRUE(m_index.AddWord(QStringLiteral("w")));
  const qint64 word = m_index.GetWordId(QStringLiteral("w"));
  const qint64 a = AddSource(QStringLiteral("/data/a.txt"));
  const qint64 b = AddSource(QStringLiteral("/data/b.txt"));
  ASSERT_TRUE(m_index.AddWordLocation(word, a, 0, 0));
  ASSERT_TRUE(m_index.AddWordLocation(word, b, 0, 0));

  EXPECT_TRUE(m_index.DeleteSourceLocations(QStringLiteral("/data/a.txt"), kFileTableName));
  EXPECT_TRUE(m_index.DeleteSource(QStringLiteral("/data/a.txt"), kFileTableName));
  EXPECT_EQ(m_index.GetSourceId(QStringLiteral("/data/a.txt"), kFileTableName), -1);
  ASSERT_EQ(m_index.GetWordLocations(word).size(), 1u);
  EXPECT_EQ(m_index.GetWordLocations(word)[0].Source, b);

  EXPECT_FALSE(m_index.DeleteSourceLocations(QStringLiteral("/data/none.txt"), kFileTableName));
  EXPECT_TRUE(m_log.Contains(QStringLiteral("WARNING: Failed to obtain source id from db.")));

  // A new source never takes the id of a deleted one: saved queries still hold it.
  EXPECT_GT(AddSource(QStringLiteral("/data/c.txt")), b);
}

TEST_F(WordIndexTest, OneSourceIsWrittenInOneTransaction) {
  ASSERT_TRUE(m_index.Begin());
  ASSERT_TRUE(m_index.AddWord(QStringLiteral("undone")));
  const qint64 source = AddSource(QStringLiteral("/data/undone.txt"));
  ASSERT_TRUE(m_index.AddWordLocation(m_index.GetWordId(QStringLiteral("undone")), source, 0, 0));
  ASSERT_TRUE(m_index.Rollback());
  EXPECT_EQ(m_index.GetWordId(QStringLiteral("undone")), -1);
  EXPECT_EQ(m_index.GetSourceId(QStringLiteral("/data/undone.txt"), kFileTableName), -1);

  ASSERT_TRUE(m_index.Begin());
  ASSERT_TRUE(m_index.AddWord(QStringLiteral("kept")));
  AddSource(QStringLiteral("/data/kept.txt"));
  ASSERT_TRUE(m_index.Commit());
  Reopen();
  EXPECT_GT(m_index.GetWordId(QStringLiteral("kept")), 0);
  EXPECT_GT(m_index.GetSourceId(QStringLiteral("/data/kept.txt"), kFileTableName), 0);
  EXPECT_EQ(m_index.SourceCount(), 1);
  EXPECT_FALSE(m_index.Commit()) << "no transaction is open";
}

TEST_F(WordIndexTest, WithoutAProbeNothingIsPruned) {
  ASSERT_TRUE(m_index.AddWord(QStringLiteral("w")));
  AddSource(QStringLiteral("/surely/not/here.txt"));
  ASSERT_TRUE(m_index.LoadSources());
  EXPECT_EQ(m_index.PruneSources(), 0);
  EXPECT_EQ(m_index.SourceCount(), 1);
}

TEST_F(WordIndexTest, PruningDropsOnlySourcesThatAreDefinitelyGone) {
  QTemporaryDir files;
  auto makeFile = [&](const QString& name) {
    QFile f(files.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return f.fileName();
  };
  const QString deleted = makeFile(QStringLiteral("deleted.txt"));
  const QString kept = makeFile(QStringLiteral("kept.txt"));
  const QString database = makeFile(QStringLiteral("vanished.mdb"));
  ASSERT_TRUE(QDir(files.path()).mkdir(QStringLiteral("locked")));
  const QString unreadable = files.filePath(QStringLiteral("locked/secret.txt"));
  // An unmounted share leaves its mount point behind, empty.
  ASSERT_TRUE(QDir(files.path()).mkdir(QStringLiteral("unmounted-share")));
  const QString unreachable = files.filePath(QStringLiteral("unmounted-share/doc.txt"));
  const QString deletedFolder = files.filePath(QStringLiteral("deleted-folder/doc.txt"));
  // A folder whose only file was deleted stays behind, empty.
  ASSERT_TRUE(QDir(files.path()).mkdir(QStringLiteral("emptied")));
  const QString lastFile = makeFile(QStringLiteral("emptied/last.txt"));

  ASSERT_TRUE(m_index.AddWord(QStringLiteral("w")));
  const qint64 word = m_index.GetWordId(QStringLiteral("w"));
  for (const QString& path : {deleted, kept, unreadable, unreachable, deletedFolder, lastFile}) {
    ASSERT_TRUE(m_index.AddWordLocation(word, AddSource(path), 0, 0));
  }
  ASSERT_TRUE(m_index.AddWordLocation(word, AddSource(database, QStringLiteral("T1")), 1, 1));
  ASSERT_TRUE(m_index.AddWordLocation(word, AddSource(database, QStringLiteral("T2")), 1, 1));
  ASSERT_TRUE(QFile::remove(deleted));
  ASSERT_TRUE(QFile::remove(database));
  ASSERT_TRUE(QFile::remove(lastFile));

  // `locked` stands for a directory that cannot be listed (root lists any directory,
  // so the probe is told): a name missing from it proves nothing.
  // The mount tables know `unmounted-share` as a share's mount point.
  const QString share = files.filePath(QStringLiteral("unmounted-share"));
  const auto underMissingMount = [&](const QString& path) { return path.startsWith(share + u'/'); };
  m_index.SetPathProbe([&](const QString& path) {
    return path == unreadable ? PathState::Unknown : ProbeSourcePath(path, underMissingMount);
  });
  ASSERT_TRUE(m_index.LoadSources());
  m_index.PruneSources();

  QStringList left;
  for (const SourceRecord& record : m_index.Sources()) left << record.source;
  EXPECT_EQ(left, (QStringList{kept, unreadable, unreachable}));
  EXPECT_EQ(m_index.GetSourceId(deleted, kFileTableName), -1);
  EXPECT_EQ(m_index.GetWordLocations(word).size(), 3u) << "the vanished sources' locations went with them";
}

}  // namespace
}  // namespace tavik
