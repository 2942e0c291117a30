// The personal store: creation with the default lists, queries saved and loaded
// with their words, synonyms and locations, the failure paths with their messages
// (faults injected by a second connection that drops a table), restore records and
// extension lists, and values that would break a statement built as text.
#include "storage/personal_store.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include "common/testsupport/test_support.h"
#include "storage/word_index.h"
#include "text/word_extraction.h"

namespace tavik {
namespace {

using test::RecordingLog;

const QString kPassword = QStringLiteral("personal-test");

// Builds a location with an empty first field; for example Place(9, 2, 7) is source 9, field 2,
// record 7, and Place(4) is source 4 with field and record both 0, so two places differ as soon as
// any of the three numbers does.
Location Place(qint64 source, qint64 field = 0, qint64 record = 0) {
  return Location{QString(), source, field, record};
}

// Each test gets a fresh temporary directory holding its own word index and a newly created
// Personal.mdb, so no rows or dropped tables carry over from one test to the next.
class PersonalStoreTest : public ::testing::Test {
 protected:
  // The word index is opened first because the store keeps query words and synonyms as word ids of
  // that index; the log is cleared afterwards so a test sees only the messages of its own calls.
  void SetUp() override {
    ASSERT_TRUE(m_index.OpenWordIndexDb(SetupDir()));
    ASSERT_TRUE(m_store.OpenPersonalDb(SetupDir())) << m_store.LastError().message().toStdString();
    m_log.messages.clear();
  }
  // The trailing slash is kept because the store's file name is appended straight to the setup
  // directory.
  QString SetupDir() const { return m_dir.path() + QLatin1Char('/'); }
  QString StorePath() const { return SetupDir() + QStringLiteral("Personal.mdb"); }

  // Runs SQL on the store through a connection of its own (a fault from outside).
  void Outside(const QString& sql) {
    // A Database of its own on the same file, so a dropped table or a new trigger changes the
    // store underneath the open PersonalStore without passing through any of its methods.
    Database db;
    ASSERT_TRUE(db.Open(StorePath(), kPassword, OpenMode::ReadWrite).ok());
    ASSERT_TRUE(db.Execute(sql).ok()) << sql.toStdString();
  }
  // Counts through a separate read-only connection and gives -1 when the statement cannot be
  // prepared or yields no row, so a dropped table shows as -1 rather than as 0.
  qint64 RowCount(const QString& table) {
    Database db;
    EXPECT_TRUE(db.Open(StorePath(), kPassword, OpenMode::ReadOnly).ok());
    Result<Statement> st = db.Prepare(QStringLiteral("SELECT count(*) FROM %1;").arg(table));
    // value_or(false) treats a failed step like a step with no row, which also ends in -1.
    return st.ok() && st->Next().value_or(false) ? st->Int(0) : -1;
  }
  // A word the index knows under its stem, as indexing would have stored it.
  void Index(const QString& word) { m_index.AddWord(Stem(word)); }
  // A query word as the search hands it over: its index word and its synonyms'.
  static QueryWord AsIndexWords(const QString& word, const QStringList& synonyms) {
    // The word and each synonym are stemmed on their own; for houses with synonyms {houses, home}
    // the result is the stem of houses with the stems of houses and home.
    QueryWord indexWords{Stem(word), {}};
    for (const QString& synonym : synonyms) indexWords.Synonyms << Stem(synonym);
    return indexWords;
  }

  // The defaults make a query with no words, type kAllWordsType and flag 0, which are the three
  // values GetQueryId later matches on.
  QueryRecord Query(const QString& text, std::vector<Location> locations, std::vector<QueryWord> words = {},
                    int type = kAllWordsType, int ut = 0) {
    QueryRecord query;
    query.Query = text;
    query.Type = type;
    query.UT = ut;
    query.Locations = std::move(locations);
    query.Words = std::move(words);
    return query;
  }
  // A load failure is recorded without ending the test, and whatever was read is still returned.
  std::vector<QueryRecord> Loaded() {
    std::vector<QueryRecord> queries;
    EXPECT_TRUE(m_store.LoadQueries(queries));
    return queries;
  }

  // The value only has to differ from the type 2 used where the type is checked as part of a
  // query's identity.
  static constexpr int kAllWordsType = 1;
  QTemporaryDir m_dir;
  RecordingLog m_log;
  // Members are built in declaration order, so the log exists before the index that writes to it,
  // and the index exists before the store that keeps a reference to it.
  WordIndex m_index{m_log, kPassword};
  PersonalStore m_store{m_log, m_index, kPassword};
};

TEST_F(PersonalStoreTest, ANewStoreHasTheDefaultListsAndNoQueries) {
  QStringList available, indexed;
  EXPECT_TRUE(m_store.LoadExtensionLists(available, indexed));
  EXPECT_EQ(indexed, DefaultIndexExtensions());
  EXPECT_EQ(available, DefaultAvailableExtensions());
  // Fixed ends of the default lists are checked so that the defaults stay what a new store is
  // expected to start with, not only equal to each other.
  EXPECT_EQ(indexed.first(), QStringLiteral(".txt"));
  EXPECT_EQ(available.last(), QStringLiteral(".ods"));

  // Three entries to begin with show that LoadQueries empties the vector it is given before it
  // fills it.
  std::vector<QueryRecord> queries(3);
  EXPECT_TRUE(m_store.LoadQueries(queries)) << "no saved query is no failure";
  EXPECT_TRUE(queries.empty());

  QFile file(StorePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // A plain SQLite file opens with its format header; its absence shows the file on disk is
  // encrypted.
  EXPECT_FALSE(file.read(16).startsWith("SQLite format 3"));
}

TEST_F(PersonalStoreTest, WrongPasswordFailsAndLeavesTheFileAlone) {
  // Closed so the fixture's store no longer holds the file while its bytes are hashed.
  m_store.ClosePersonalDb();
  QFile file(StorePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Hashing the whole file before and after the failed open shows that the open wrote nothing to
  // it.
  const QByteArray before = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
  file.close();
  PersonalStore other(m_log, m_index, QStringLiteral("wrong"));
  EXPECT_FALSE(other.OpenPersonalDb(SetupDir()));
  EXPECT_FALSE(other.IsOpen());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256), before);
}

TEST_F(PersonalStoreTest, AQueryComesBackWithItsStemsSynonymsAndLocations) {
  Index(QStringLiteral("houses"));
  Index(QStringLiteral("gardens"));
  const QueryWord houses =
      AsIndexWords(QStringLiteral("houses"), {QStringLiteral("houses"), QStringLiteral("home")});
  const QueryWord gardens = AsIndexWords(QStringLiteral("gardens"), {});
  const QueryRecord saved =
      Query(QStringLiteral("[ houses gardens ]"), {Place(4), Place(9, 2, 7)}, {houses, gardens}, 2, 1);
  ASSERT_TRUE(m_store.SaveQuery(saved));
  // An empty log means no step of SaveQuery took a logged failure path.
  EXPECT_TRUE(m_log.messages.empty());

  const std::vector<QueryRecord> queries = Loaded();
  ASSERT_EQ(queries.size(), 1u);
  const QueryRecord& q = queries[0];
  EXPECT_EQ(q.Query, saved.Query);
  EXPECT_EQ(q.Type, 2);
  EXPECT_EQ(q.UT, 1);
  ASSERT_EQ(q.Locations.size(), 2u);
  EXPECT_TRUE(SamePlace(q.Locations[0], Place(4)));
  EXPECT_TRUE(SamePlace(q.Locations[1], Place(9, 2, 7)));
  ASSERT_EQ(q.Words.size(), 2u);
  EXPECT_EQ(q.Words[0].Word, Stem(QStringLiteral("houses"))) << "a loaded word is the stored stem";
  EXPECT_EQ(q.Words[0].Synonyms, (QStringList{Stem(QStringLiteral("houses")), Stem(QStringLiteral("home"))}));
  // home was never indexed before the save; it was added to the word index because it is a synonym
  // of a stored word.
  EXPECT_GT(m_index.GetWordId(QStringLiteral("home")), 0) << "a synonym is added to the word index";
  EXPECT_EQ(q.Words[1].Word, Stem(QStringLiteral("gardens")));
  EXPECT_TRUE(q.Words[1].Synonyms.isEmpty());
}

TEST_F(PersonalStoreTest, QueryTextsThatWouldBreakAStatementAreFoundAgain) {
  const QString texts[] = {
      QStringLiteral("[ don't ]"),
      QStringLiteral("[ a;b ]"),
      QStringLiteral("[ x' OR '1'='1 ]"),
      QStringLiteral("[ SELECT * FROM tblQuery; DROP TABLE tblQuery ]"),
      QStringLiteral("  [ outer blanks ]  "),
  };
  // Ids grow with every save, so each text must find an id above the previous one; a lookup that
  // matched an earlier row instead would fail here.
  qint64 previous = 0;
  for (const QString& text : texts) {
    ASSERT_TRUE(m_store.SaveQuery(Query(text, {Place(1)}))) << text.toStdString();
    const qint64 id = m_store.GetQueryId(text, kAllWordsType, 0);
    EXPECT_GT(id, previous) << text.toStdString();
    previous = id;
  }
  // Blanking quotes files "don't" and "don t" under the same key, so both lookups find the same
  // row.
  EXPECT_EQ(m_store.GetQueryId(QStringLiteral("[ don t ]"), kAllWordsType, 0),
            m_store.GetQueryId(QStringLiteral("[ don't ]"), kAllWordsType, 0))
      << "texts match with their quotes blanked";
  EXPECT_EQ(m_store.GetQueryId(QStringLiteral("[ DON'T ]"), kAllWordsType, 0),
            m_store.GetQueryId(QStringLiteral("[ don't ]"), kAllWordsType, 0));
  EXPECT_EQ(m_store.GetQueryId(QStringLiteral("[ don't ]"), 2, 0), -1) << "type is part of the identity";
  EXPECT_EQ(m_store.GetQueryId(QStringLiteral("[ don't ]"), kAllWordsType, 1), -1) << "so is the flag";

  const std::vector<QueryRecord> queries = Loaded();
  // Loaded texts come back exactly as they were given, quotes and outer blanks included; only the
  // key used for matching is blanked and trimmed.
  ASSERT_EQ(queries.size(), std::size(texts));
  for (size_t i = 0; i < queries.size(); ++i) EXPECT_EQ(queries[i].Query, texts[i]);
}

TEST_F(PersonalStoreTest, AQueryWithoutLocationsIsSkippedAndTheRestStayInOrder) {
  ASSERT_TRUE(m_store.SaveQuery(Query(QStringLiteral("[ first ]"), {Place(1)})));
  ASSERT_TRUE(m_store.SaveQuery(Query(QStringLiteral("[ emptied ]"), {Place(2), Place(3)})));
  ASSERT_TRUE(m_store.SaveQuery(Query(QStringLiteral("[ third ]"), {Place(4)})));
  // Only text, type and flag find the stored query, so an empty locations list is enough to delete
  // from it.
  const QueryRecord emptied = Query(QStringLiteral("[ emptied ]"), {});
  ASSERT_TRUE(m_store.DeleteQueryLocation(emptied, Place(2)));
  ASSERT_TRUE(m_store.DeleteQueryLocation(emptied, Place(3)));

  // The emptied query's row is still there, but LoadQueries skips a query without locations, and
  // the other two keep their saved order.
  const std::vector<QueryRecord> queries = Loaded();
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_EQ(queries[0].Query, QStringLiteral("[ first ]"));
  EXPECT_EQ(queries[1].Query, QStringLiteral("[ third ]"));
}

TEST_F(PersonalStoreTest, DuplicateLocationRowsLoadOnceInFirstOrder) {
  // Four rows are written; Place(1, 2, 3) and Place(1, 3, 2) differ in field and record and both
  // load, while the second Place(5) is dropped and the first keeps its place.
  ASSERT_TRUE(m_store.SaveQuery(
      Query(QStringLiteral("[ q ]"), {Place(5), Place(1, 2, 3), Place(5), Place(1, 3, 2)})));
  const std::vector<QueryRecord> queries = Loaded();
  ASSERT_EQ(queries.size(), 1u);
  ASSERT_EQ(queries[0].Locations.size(), 3u);
  EXPECT_TRUE(SamePlace(queries[0].Locations[0], Place(5)));
  EXPECT_TRUE(SamePlace(queries[0].Locations[1], Place(1, 2, 3)));
  EXPECT_TRUE(SamePlace(queries[0].Locations[2], Place(1, 3, 2)));
}

TEST_F(PersonalStoreTest, DeletingAQueryKeepsItsWordsAndSynonyms) {
  Index(QStringLiteral("alpha"));
  const QueryRecord query = Query(QStringLiteral("[ alpha ]"), {Place(1), Place(2)},
                                  {AsIndexWords(QStringLiteral("alpha"), {QStringLiteral("alpha")})});
  ASSERT_TRUE(m_store.SaveQuery(query));
  ASSERT_TRUE(m_store.DeleteQuery(query));
  EXPECT_TRUE(m_log.messages.empty());
  EXPECT_EQ(m_store.GetQueryId(query.Query, query.Type, query.UT), -1);
  // After the delete the query and location tables are empty, while the one word row and the one
  // synonym row remain.
  EXPECT_EQ(RowCount(QStringLiteral("tblQuery")), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tblLocations")), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tblWords")), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tblSynonyms")), 1);

  // The leftover word rows never attach to a later query.
  ASSERT_TRUE(m_store.SaveQuery(Query(QStringLiteral("[ later ]"), {Place(3)})));
  // The later query was saved without words and loads without any, so the leftover word row is not
  // read as one of its words.
  const std::vector<QueryRecord> queries = Loaded();
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_TRUE(queries[0].Words.empty());

  // Deleting a query that was never saved still returns true, yet logs an error.
  EXPECT_TRUE(m_store.DeleteQuery(Query(QStringLiteral("[ never saved ]"), {})));
  EXPECT_TRUE(m_log.Contains(QStringLiteral("ERROR: Failed to delete user query from Personal db.")));
}

TEST_F(PersonalStoreTest, TheSameQueryTwiceMakesTwoRowsFiledUnderTheFirst) {
  const QueryRecord query = Query(QStringLiteral("[ twice ]"), {Place(1)});
  ASSERT_TRUE(m_store.SaveQuery(query));
  // The same text, type and flag saved twice makes two rows, and the lookup always returns the
  // first, so the second save files its locations under the first row.
  const qint64 first = m_store.GetQueryId(query.Query, query.Type, query.UT);
  QueryRecord again = query;
  again.Locations = {Place(1), Place(2)};
  ASSERT_TRUE(m_store.SaveQuery(again));
  EXPECT_EQ(RowCount(QStringLiteral("tblQuery")), 2);
  EXPECT_EQ(m_store.GetQueryId(query.Query, query.Type, query.UT), first);

  const std::vector<QueryRecord> queries = Loaded();
  ASSERT_EQ(queries.size(), 1u) << "the second row has no locations of its own";
  // The first save's Place(1) and the second's Place(1) and Place(2) load as two locations, the
  // duplicate dropped.
  EXPECT_EQ(queries[0].Locations.size(), 2u);
}

TEST_F(PersonalStoreTest, AWordWhoseStemIsNotIndexedIsNotStoredNorAreItsSynonyms) {
  Index(QStringLiteral("known"));
  const QueryRecord query =
      Query(QStringLiteral("[ known zebras ]"), {Place(1)},
            {AsIndexWords(QStringLiteral("zebras"), {QStringLiteral("zebras"), QStringLiteral("quagga")}),
             AsIndexWords(QStringLiteral("known"), {})});
  ASSERT_TRUE(m_store.SaveQuery(query));
  // The stem of zebras is not in the index, so that word is left out, and unlike a stored word's
  // synonyms quagga is not added to the index and no synonym row is written.
  EXPECT_EQ(m_index.GetWordId(QStringLiteral("quagga")), -1);
  EXPECT_EQ(RowCount(QStringLiteral("tblSynonyms")), 0);
  const std::vector<QueryRecord> queries = Loaded();
  ASSERT_EQ(queries.size(), 1u);
  ASSERT_EQ(queries[0].Words.size(), 1u);
  EXPECT_EQ(queries[0].Words[0].Word, Stem(QStringLiteral("known")));
}

TEST_F(PersonalStoreTest, FailingStepsLogAndKeepWhatWasWritten) {
  Index(QStringLiteral("word"));
  const QueryRecord query = Query(QStringLiteral("[ word ]"), {Place(1)},
                                  {AsIndexWords(QStringLiteral("word"), {QStringLiteral("word")})});
  struct Case {
    QString dropped;
    QString message;
    qint64 queryRows, wordRows;
  };
  // A missing locations table logs a warning and a missing synonyms table an error; in both the
  // query row and the word row are still written, since each step is committed on its own.
  const Case cases[] = {
      {QStringLiteral("tblLocations"),
       QStringLiteral("WARNING: Failed to save query-locations to Personal db."), 1, 1},
      {QStringLiteral("tblSynonyms"), QStringLiteral("ERROR: Failed to add synonyms to Personal db."), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropped.toStdString());
    // Each case removes the store and opens it again, which recreates it with every table, so the
    // table dropped in the previous case is back.
    m_store.ClosePersonalDb();
    ASSERT_TRUE(QFile::remove(StorePath()));
    ASSERT_TRUE(m_store.OpenPersonalDb(SetupDir()));
    m_log.messages.clear();
    Outside(QStringLiteral("DROP TABLE %1;").arg(c.dropped));
    EXPECT_TRUE(m_store.SaveQuery(query));
    // Exactly one message each time shows that no other step failed.
    EXPECT_EQ(m_log.Texts(kOutputLog), QStringList{c.message});
    EXPECT_EQ(RowCount(QStringLiteral("tblQuery")), c.queryRows);
    EXPECT_EQ(RowCount(QStringLiteral("tblWords")), c.wordRows);
  }
}

TEST_F(PersonalStoreTest, WhenTheSavedQueryCannotBeFoundNothingElseIsStored) {
  // Something outside rewrites the key of every new row, so the lookup misses it.
  Outside(
      QStringLiteral("CREATE TRIGGER lose AFTER INSERT ON tblQuery BEGIN "
                     "UPDATE tblQuery SET QueryKey = 'elsewhere' WHERE Id = new.Id; END;"));
  Index(QStringLiteral("word"));
  EXPECT_FALSE(m_store.SaveQuery(Query(QStringLiteral("[ word ]"), {Place(1)},
                                       {AsIndexWords(QStringLiteral("word"), {QStringLiteral("word")})})));
  EXPECT_EQ(m_log.Texts(kOutputLog),
            QStringList{QStringLiteral("WARNING: Failed to save query to Personal db.")});
  // The query row stays because it was committed before the lookup failed.
  EXPECT_EQ(RowCount(QStringLiteral("tblQuery")), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tblLocations")), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tblWords")), 0);
}

TEST_F(PersonalStoreTest, ExtensionListsRoundTripAndAreEmptiedFirst) {
  // The values hold a quote, a semicolon and statement text; they must come back unchanged and in
  // stored order.
  const QStringList indexed = {QStringLiteral(".txt"), QStringLiteral(".it's"), QStringLiteral(".a;b")};
  const QStringList available = {QStringLiteral("DROP TABLE tblIndexExt"), QStringLiteral(".csv")};
  ASSERT_TRUE(m_store.SaveExtensionLists(available, indexed));
  QStringList readAvailable, readIndexed;
  ASSERT_TRUE(m_store.LoadExtensionLists(readAvailable, readIndexed));
  EXPECT_EQ(readIndexed, indexed);
  EXPECT_EQ(readAvailable, available);

  // Two empty lists empty both tables; reading an empty table then returns false and an empty
  // list.
  ASSERT_TRUE(m_store.SaveExtensionLists({}, {}));
  EXPECT_FALSE(m_store.ReadExtensions(kIndexExtTable, readIndexed)) << "an empty table reads as a failure";
  EXPECT_TRUE(readIndexed.isEmpty());
  // Any table other than the two extension tables is refused.
  EXPECT_FALSE(m_store.ReadExtensions(QStringLiteral("tblQuery"), readIndexed)) << "only the two lists";

  // The indexed list cannot be written: the available table is still emptied first.
  ASSERT_TRUE(m_store.SaveExtensionLists({QStringLiteral(".old")}, {}));
  Outside(QStringLiteral("DROP TABLE tblIndexExt;"));
  // Both tables are emptied before either list is written, so with tblIndexExt gone the indexed
  // list fails and warns, yet the available list is still written and ".new" replaces ".old".
  EXPECT_FALSE(m_store.SaveExtensionLists({QStringLiteral(".new")}, {QStringLiteral(".txt")}));
  EXPECT_EQ(m_log.Texts(kOutputLog),
            QStringList{QStringLiteral("WARNING: Failed to save index extensions.")});
  ASSERT_TRUE(m_store.ReadExtensions(kAvailableExtTable, readAvailable));
  EXPECT_EQ(readAvailable, QStringList{QStringLiteral(".new")});

  m_log.messages.clear();
  Outside(QStringLiteral("DROP TABLE tblAvailableExt;"));
  EXPECT_FALSE(m_store.SaveExtensionLists({QStringLiteral(".new")}, {QStringLiteral(".txt")}));
  // With both tables gone each list fails and logs its own warning, the indexed one first because
  // it is written first.
  EXPECT_EQ(m_log.Texts(kOutputLog),
            (QStringList{QStringLiteral("WARNING: Failed to save index extensions."),
                         QStringLiteral("WARNING: Failed to save available extensions.")}));
}

TEST_F(PersonalStoreTest, RestoreRecordsByDepositDirectory) {
  // The directory holds a quote, a semicolon and a blank, so the values must pass through the
  // statements unchanged.
  const QString deposit = QStringLiteral("/deposit/it's; here/");
  // The lists start non-empty to show that GetRestoreRecords empties them when no row matches.
  QStringList oldPaths{QStringLiteral("stale")}, sources{QStringLiteral("stale")};
  EXPECT_FALSE(m_store.HasRestoreRecord(deposit));
  EXPECT_FALSE(m_store.GetRestoreRecords(deposit, oldPaths, sources));
  EXPECT_TRUE(oldPaths.isEmpty());
  EXPECT_TRUE(sources.isEmpty());

  ASSERT_TRUE(m_store.AddRestoreRecord(QStringLiteral("/home/a/"), deposit, QStringLiteral("x'1.txt")));
  ASSERT_TRUE(m_store.AddRestoreRecord(QStringLiteral("/home/b/"), deposit, QStringLiteral("y;2.txt")));
  ASSERT_TRUE(m_store.AddRestoreRecord(QStringLiteral("/home/c/"), QStringLiteral("/other/"),
                                       QStringLiteral("z.txt")));
  EXPECT_TRUE(m_store.HasRestoreRecord(deposit));
  EXPECT_FALSE(m_store.HasRestoreRecord(QStringLiteral("/DEPOSIT/it's; here/"))) << "paths compare exactly";
  ASSERT_TRUE(m_store.GetRestoreRecords(deposit, oldPaths, sources));
  // Only the rows with this NewPath come back, in the order they were added; the /other/ row is
  // left out.
  EXPECT_EQ(oldPaths, (QStringList{QStringLiteral("/home/a/"), QStringLiteral("/home/b/")}));
  EXPECT_EQ(sources, (QStringList{QStringLiteral("x'1.txt"), QStringLiteral("y;2.txt")}));

  // All three values pick out one row; the other row of the same directory stays.
  ASSERT_TRUE(m_store.DeleteRestoreRecord(QStringLiteral("/home/a/"), deposit, QStringLiteral("x'1.txt")));
  ASSERT_TRUE(m_store.GetRestoreRecords(deposit, oldPaths, sources));
  EXPECT_EQ(sources, QStringList{QStringLiteral("y;2.txt")});
  // Every row of this directory goes, while the /other/ row stays.
  ASSERT_TRUE(m_store.DeleteRestoreRecords(deposit));
  EXPECT_FALSE(m_store.HasRestoreRecord(deposit));
  EXPECT_TRUE(m_store.HasRestoreRecord(QStringLiteral("/other/")));
}

TEST_F(PersonalStoreTest, TheWordIndexSettingIsKeptAndReadBeforeTheStoreOpens) {
  const QString server = QStringLiteral("host=files.example.org dbname=team user=tavik_index");
  // value_or("?") tells a failure apart from the empty value that a missing setting gives.
  EXPECT_EQ(ReadStoredWordIndexSetting(SetupDir(), kPassword).value_or(QStringLiteral("?")), QString());
  // The leading blanks and the trailing newline are trimmed before the setting is stored.
  ASSERT_TRUE(m_store.SaveWordIndexSetting(QStringLiteral("  ") + server + QStringLiteral("\n")).ok());
  QString kept;
  ASSERT_TRUE(m_store.LoadWordIndexSetting(kept));
  EXPECT_EQ(kept, server);
  EXPECT_EQ(ReadStoredWordIndexSetting(SetupDir(), kPassword).value_or(QString()), server);

  // Saving an empty setting succeeds and reads back as empty.
  ASSERT_TRUE(m_store.SaveWordIndexSetting(QString()).ok());
  EXPECT_EQ(ReadStoredWordIndexSetting(SetupDir(), kPassword).value_or(QStringLiteral("?")), QString());

  QTemporaryDir none;
  // A directory with no Personal.mdb reads as an empty setting, not as a failure.
  EXPECT_EQ(ReadStoredWordIndexSetting(none.path() + u'/', kPassword).value_or(QStringLiteral("?")),
            QString());
  // A wrong password is not read as a missing setting; it gives a Corrupt error.
  EXPECT_EQ(ReadStoredWordIndexSetting(SetupDir(), QStringLiteral("wrong")).status().kind(),
            ErrorKind::Corrupt);
}

TEST_F(PersonalStoreTest, AStoreFromBeforeTheSettingGetsItsTableWhenOpened) {
  m_store.ClosePersonalDb();
  // Dropping tblSettings from outside makes a store without the settings table, which reads as an
  // empty setting.
  Outside(QStringLiteral("DROP TABLE tblSettings;"));
  EXPECT_EQ(ReadStoredWordIndexSetting(SetupDir(), kPassword).value_or(QStringLiteral("?")), QString());
  ASSERT_TRUE(m_store.OpenPersonalDb(SetupDir()));
  ASSERT_TRUE(m_store.SaveWordIndexSetting(QStringLiteral("service=team")).ok());
  EXPECT_EQ(ReadStoredWordIndexSetting(SetupDir(), kPassword).value_or(QString()),
            QStringLiteral("service=team"));
  // The index extension table still holds the default count, so opening the existing store added
  // the settings table without rewriting the lists.
  EXPECT_EQ(RowCount(QStringLiteral("tblIndexExt")), DefaultIndexExtensions().size());
}

TEST_F(PersonalStoreTest, ASettingWithAPasswordOrNoConnectionIsNeverWritten) {
  // A valid setting is saved first, so each refused one can be seen to leave it in place.
  ASSERT_TRUE(m_store.SaveWordIndexSetting(QStringLiteral("service=team")).ok());
  for (const char* refused :
       {"host=db dbname=team password=s3cret", "postgresql://indexer:s3cret@db/team", "host='unterminated"}) {
    const Status saved = m_store.SaveWordIndexSetting(QString::fromUtf8(refused));
    EXPECT_EQ(saved.kind(), ErrorKind::Invalid) << refused;
    // The returned message must not repeat the password value.
    EXPECT_FALSE(saved.message().contains(QLatin1String("s3cret"))) << refused;
    EXPECT_EQ(ReadStoredWordIndexSetting(SetupDir(), kPassword).value_or(QString()),
              QStringLiteral("service=team"))
        << refused;
  }
}

}  // namespace
}  // namespace tavik
