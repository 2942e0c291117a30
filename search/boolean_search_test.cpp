// The boolean searches over small word indexes: order of results, the maximum,
// the result filter, Stop, the thesaurus forms, and a brute-force check of the
// all-words and any-words results on a random corpus.
#include "search/boolean_search.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "options/file_filter.h"
#include "search/search_messages.h"
#include "search/testsupport/test_index.h"

namespace tavik {
namespace {

using Triple = std::tuple<qint64, qint64, qint64>;

// A filter that turns away any path ending in the given suffix and counts every call, passed or
// not, so tests can check which sources are dropped and how often the filter is asked.
class RejectingFilter final : public SourceFilter {
 public:
  explicit RejectingFilter(QString suffix) : m_suffix(std::move(suffix)) {}
  bool PassesFilter(const QString& path, const QStringList&) const override {
    // The counter is mutable because PassesFilter is const.
    ++calls;
    return !path.endsWith(m_suffix);
  }
  mutable int calls = 0;

 private:
  QString m_suffix;
};

// A plain query: each word with an empty synonym list, the form the all-words and any-words
// searches take.
QueryRecord Query(const QStringList& words) {
  QueryRecord q;
  for (const QString& w : words) q.Words.push_back(QueryWord{w, {}});
  return q;
}

// One word per group: the word first, then its synonyms.
QueryRecord ThesaurusQuery(const QList<QStringList>& groups) {
  QueryRecord q;
  for (const QStringList& g : groups) q.Words.push_back(QueryWord{g.front(), g});
  return q;
}

// Flattens the results, in result order, into (source, field, record) tuples, which compare
// directly with the brute-force lists built below.
std::vector<Triple> Triples(const QueryRecord& q) {
  std::vector<Triple> out;
  for (const Location& l : q.Locations) out.emplace_back(l.Source, l.Field, l.Record);
  return out;
}

std::vector<qint64> Sources(const QueryRecord& q) {
  std::vector<qint64> out;
  for (const Location& l : q.Locations) out.push_back(l.Source);
  return out;
}

std::vector<qint64> Records(const QueryRecord& q) {
  std::vector<qint64> out;
  for (const Location& l : q.Locations) out.push_back(l.Record);
  return out;
}

// Half-open: Range(0, 100) gives records 0 to 99, the first 100 rows of a table.
std::vector<qint64> Range(qint64 from, qint64 to) {
  std::vector<qint64> out;
  for (qint64 i = from; i < to; ++i) out.push_back(i);
  return out;
}

class BooleanSearchTest : public ::testing::Test {
 protected:
  // Searches run only while SearchBusy is set, and clearing it is how Stop is acted out, so each
  // test starts with a search in progress.
  void SetUp() override { state.SearchBusy = true; }
  // A fresh search over the fixture's index, state, log and pump; a null filter means no source is
  // turned away.
  BooleanSearch Search(const SourceFilter* filter = nullptr) {
    return BooleanSearch(t.index, filter, state, t.log, pump);
  }
  // A table source whose records 0..n-1 hold the words.
  qint64 AddTableRows(const QString& table, const QStringList& words, qint64 n, qint64 from = 0) {
    // The words go to field 1 of each row from `from` up to n-1, all inside one transaction, so a
    // later call with a larger `from` covers only the tail rows.
    const qint64 id = t.AddSource(t.Dir() + QStringLiteral("book.xls"), table);
    EXPECT_TRUE(t.index.Begin());
    for (qint64 r = from; r < n; ++r) t.AddWords(id, words, 1, r);
    EXPECT_TRUE(t.index.Commit());
    return id;
  }

  test::TestIndex t;
  SharedState state;
  test::CountingPump pump;
};

// "houses" and "house" share a stem, so a (house, cards) and c (cards, houses) match, while b
// lacks cards; a comes before c because results follow the first word's locations.
TEST_F(BooleanSearchTest, AllWordsNeedsEveryWordAndKeepsTheFirstWordsOrder) {
  const qint64 a = t.AddFile(QStringLiteral("a.txt"), QStringLiteral("house cards garden"));
  t.AddFile(QStringLiteral("b.txt"), QStringLiteral("house garden"));
  const qint64 c = t.AddFile(QStringLiteral("c.txt"), QStringLiteral("cards and houses"));
  BooleanSearch search = Search();

  QueryRecord q = Query({QStringLiteral("houses"), QStringLiteral("cards")});
  search.AllWordsSearch(q, true);
  EXPECT_EQ(Sources(q), (std::vector<qint64>{a, c}));
  EXPECT_EQ(q.Words[0].Word, QStringLiteral("hous")) << "the words are replaced by their stems";

  // The intersection with a word the index lacks is empty, whatever the first word finds.
  q = Query({QStringLiteral("house"), QStringLiteral("zebra")});
  search.AllWordsSearch(q, true);
  EXPECT_TRUE(q.Locations.empty()) << "a second word that is not in the index leaves nothing";

  // d holds zebra but not house, so no location has both words.
  t.AddFile(QStringLiteral("d.txt"), QStringLiteral("zebra"));
  q = Query({QStringLiteral("house"), QStringLiteral("zebra")});
  search.AllWordsSearch(q, true);
  EXPECT_TRUE(q.Locations.empty()) << "a second word found elsewhere only leaves nothing";

  // The same holds with the words swapped, and finding nothing is not logged as an error.
  q = Query({QStringLiteral("zebra"), QStringLiteral("house")});
  search.AllWordsSearch(q, true);
  EXPECT_TRUE(q.Locations.empty());
  EXPECT_TRUE(t.log.Texts(kSearchLog).isEmpty());
}

// apple's sources s1 and s3 come first; "missing" adds nothing; pear then adds only s2 and s4,
// since s3 is already listed and is not repeated.
TEST_F(BooleanSearchTest, AnyWordsListsTheFirstWordsLocationsThenTheNewOnesOfTheNext) {
  const qint64 s1 = t.AddFile(QStringLiteral("1.txt"), QStringLiteral("apple"));
  const qint64 s2 = t.AddFile(QStringLiteral("2.txt"), QStringLiteral("pear"));
  const qint64 s3 = t.AddFile(QStringLiteral("3.txt"), QStringLiteral("apple pear"));
  const qint64 s4 = t.AddFile(QStringLiteral("4.txt"), QStringLiteral("pear"));
  BooleanSearch search = Search();
  QueryRecord q = Query({QStringLiteral("apples"), QStringLiteral("missing"), QStringLiteral("pears")});
  search.AnyWordsSearch(q);
  EXPECT_EQ(Sources(q), (std::vector<qint64>{s1, s3, s2, s4}));
  EXPECT_EQ(q.Words[2].Word, QStringLiteral("pear"));
}

TEST_F(BooleanSearchTest, TheMaximumKeepsTheFirstEntriesUnlessIgnored) {
  // 250 rows each hold both words; without Ignore both searches stop at the first 100 rows, with
  // it they return all 250.
  AddTableRows(QStringLiteral("Sheet1"), {QStringLiteral("widget"), QStringLiteral("gadget")}, 250);
  for (const bool ignore : {false, true}) {
    state.IgnoreMaxResults = ignore;
    const std::vector<qint64> expected = Range(0, ignore ? 250 : 100);
    BooleanSearch search = Search();
    QueryRecord all = Query({QStringLiteral("widget"), QStringLiteral("gadget")});
    search.AllWordsSearch(all, true);
    EXPECT_EQ(Records(all), expected) << "ignore " << ignore;
    QueryRecord any = Query({QStringLiteral("gadget"), QStringLiteral("widget")});
    search.AnyWordsSearch(any);
    EXPECT_EQ(Records(any), expected) << "ignore " << ignore;

    // The test checks that ClampResultCount returns the Ignore setting and cuts a 120-entry list
    // to 100 only when Ignore is off.
    std::vector<Location> list(120);
    EXPECT_EQ(search.ClampResultCount(list), ignore);
    EXPECT_EQ(list.size(), ignore ? 120u : 100u);
  }
}

// Three sources hold both words; the .log one is dropped from both result lists.
TEST_F(BooleanSearchTest, AFilteredSourceIsNeverReturnedAndEachSourceIsTestedOncePerSearch) {
  const qint64 a = t.AddFile(QStringLiteral("a.txt"), QStringLiteral("apple pie"));
  t.AddFile(QStringLiteral("b.log"), QStringLiteral("apple pie"));
  const qint64 c = t.AddFile(QStringLiteral("c.txt"), QStringLiteral("apple pie"));
  RejectingFilter filter(QStringLiteral(".log"));
  {
    BooleanSearch search = Search(&filter);
    QueryRecord q = Query({QStringLiteral("apple"), QStringLiteral("pie")});
    search.AllWordsSearch(q, true);
    EXPECT_EQ(Sources(q), (std::vector<qint64>{a, c}));
    q = Query({QStringLiteral("pie"), QStringLiteral("apple")});
    search.AnyWordsSearch(q);
    EXPECT_EQ(Sources(q), (std::vector<qint64>{a, c}));
    // Two searches with the same search object ask the filter three times in all, once per source,
    // not once per source per search.
    EXPECT_EQ(filter.calls, 3);
  }
  // A new search object asks the filter about each source again, bringing the count from 3 to 6.
  BooleanSearch next = Search(&filter);
  QueryRecord q = ThesaurusQuery({{QStringLiteral("apple"), QStringLiteral("pie")}});
  next.AnyWordsThesaurusSearch(q);
  EXPECT_EQ(Sources(q), (std::vector<qint64>{a, c}));
  EXPECT_EQ(filter.calls, 6) << "a new search asks the filter again";
}

// A table of a directory is as large and as new as its own files, not its directory.
TEST_F(BooleanSearchTest, ADirectoryTableIsFilteredByItsOwnFiles) {
  // people's two files total 1400 bytes, inside the 1 to 2 KB range although each file alone is
  // under 1 KB; big's 2500 bytes are over it; edited's memo file was modified two years later,
  // outside the date range. Only people passes.
  const QString dir = t.Dir() + QStringLiteral("tables/");
  ASSERT_TRUE(QDir().mkpath(dir));
  const QDateTime in(QDate(2000, 6, 1), QTime(12, 0));
  const auto make = [&](const QString& name, qint64 size, const QDateTime& modified) {
    QFile f(dir + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
  };
  make(QStringLiteral("people.dbf"), 700, in);
  make(QStringLiteral("people.dbt"), 700, in);
  make(QStringLiteral("big.dbf"), 2500, in);
  make(QStringLiteral("edited.dbf"), 700, in);
  make(QStringLiteral("edited.dbt"), 700, in.addYears(2));
  std::map<QString, qint64> ids;
  for (const QString& table : {QStringLiteral("people"), QStringLiteral("big"), QStringLiteral("edited")}) {
    ids[table] = t.AddSource(dir, table);
    t.AddWords(ids[table], {QStringLiteral("widget")});
  }
  ASSERT_TRUE(t.index.LoadSources());

  FilterSettings settings;
  settings.sizeOn = settings.dateOn = true;
  settings.minKBytes = 1;
  settings.maxKBytes = 2;
  settings.start = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
  settings.end = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
  SettingsFilter filter(settings);
  BooleanSearch search = Search(&filter);
  QueryRecord q = Query({QStringLiteral("widget")});
  search.AnyWordsSearch(q);
  EXPECT_EQ(Sources(q), (std::vector<qint64>{ids[QStringLiteral("people")]}));
}

// 3000 rows per sheet with Ignore on, so nothing but Stop can end the search before all 6000
// locations are listed.
TEST_F(BooleanSearchTest, StopLogsTheWarningAndEndsTheSearch) {
  AddTableRows(QStringLiteral("Sheet1"), {QStringLiteral("widget")}, 3000);
  AddTableRows(QStringLiteral("Sheet2"), {QStringLiteral("gadget")}, 3000);
  state.IgnoreMaxResults = true;
  // SearchBusy is cleared on the second pump, partway through the reading.
  pump.onPump = [&] {
    if (pump.count == 2) state.SearchBusy = false;  // Stop is clicked while rows are read
  };
  BooleanSearch search = Search();
  QueryRecord q = Query({QStringLiteral("widget"), QStringLiteral("gadget")});
  search.AnyWordsSearch(q);
  EXPECT_LT(q.Locations.size(), 6000u);
  const QStringList logged = t.log.Texts(kSearchLog);
  ASSERT_FALSE(logged.isEmpty());
  // Every logged line is the aborted warning, so no error message is mixed in.
  EXPECT_EQ(logged.count(kSearchAbortedWarning), logged.size());
  const int pumpsAtStop = pump.count;

  // SearchBusy stays false, so this search starts already stopped: at most two more pumps, and
  // exactly one more warning.
  q = Query({QStringLiteral("widget"), QStringLiteral("gadget")});
  search.AllWordsSearch(q, true);
  EXPECT_LE(pump.count, pumpsAtStop + 2) << "a stopped search ends at its first poll";
  EXPECT_EQ(t.log.Texts(kSearchLog).count(kSearchAbortedWarning), logged.size() + 1)
      << "every poll that finds the search stopped logs the warning again";
}

// car and automobiles form one group and fast, quick, rapid the other; f1 and f2 have a word of
// each, f3 lacks the second group and f4 has only automobile.
TEST_F(BooleanSearchTest, ThesaurusSearchesTakeEachWordAsItsSynonymGroup) {
  const qint64 f1 = t.AddFile(QStringLiteral("1.txt"), QStringLiteral("car quick"));
  const qint64 f2 = t.AddFile(QStringLiteral("2.txt"), QStringLiteral("automobiles fast"));
  const qint64 f3 = t.AddFile(QStringLiteral("3.txt"), QStringLiteral("car slow"));
  const qint64 f4 = t.AddFile(QStringLiteral("4.txt"), QStringLiteral("automobile"));
  BooleanSearch search = Search();
  const QList<QStringList> groups = {
      {QStringLiteral("car"), QStringLiteral("automobiles")},
      {QStringLiteral("fast"), QStringLiteral("quick"), QStringLiteral("rapid")}};

  QueryRecord all = ThesaurusQuery(groups);
  search.AllWordsThesaurusSearch(all);
  EXPECT_EQ(Sources(all), (std::vector<qint64>{f1, f2}));
  // The synonyms are stemmed in place: "automobiles" becomes "automobil".
  EXPECT_EQ(all.Words[0].Synonyms, (QStringList{QStringLiteral("car"), QStringLiteral("automobil")}));

  QueryRecord any = ThesaurusQuery(groups);
  search.AnyWordsThesaurusSearch(any);
  // Group one lists car's f1 and f3, then automobil's f2 and f4; group two adds nothing new.
  EXPECT_EQ(Sources(any), (std::vector<qint64>{f1, f3, f2, f4}));

  // slow and car occur together only in f3.
  QueryRecord alone = ThesaurusQuery({{QStringLiteral("slow")}, {QStringLiteral("car")}});
  search.AllWordsThesaurusSearch(alone);
  EXPECT_EQ(Sources(alone), (std::vector<qint64>{f3})) << "a word without synonyms is searched as itself";
}

// red is in rows 0 to 9, crimson in row 10 and blue in rows 7 to 9; with a maximum of 3, cutting
// red's group to rows 0 to 2 before intersecting would leave nothing, so the uncut group gives 7,
// 8, 9.
TEST_F(BooleanSearchTest, AllWordsThesaurusGroupsAreNotCutBeforeTheyAreIntersected) {
  AddTableRows(QStringLiteral("Sheet1"), {QStringLiteral("red")}, 10);
  AddTableRows(QStringLiteral("Sheet1"), {QStringLiteral("crimson")}, 11, 10);
  AddTableRows(QStringLiteral("Sheet1"), {QStringLiteral("blue")}, 10, 7);
  state.MaxResults = 3;
  BooleanSearch search = Search();
  QueryRecord q =
      ThesaurusQuery({{QStringLiteral("red"), QStringLiteral("crimson")}, {QStringLiteral("blue")}});
  search.AllWordsThesaurusSearch(q);
  EXPECT_EQ(Records(q), (std::vector<qint64>{7, 8, 9}));

  // The any-words form cuts each group as it grows; only the first synonym's
  // locations are taken whole before the union is cut.
  QueryRecord any =
      ThesaurusQuery({{QStringLiteral("blue")}, {QStringLiteral("red"), QStringLiteral("crimson")}});
  // blue comes first with rows 7 to 9, which already fill the maximum of 3.
  search.AnyWordsThesaurusSearch(any);
  EXPECT_EQ(Records(any), (std::vector<qint64>{7, 8, 9}));
}

// Each form reports its own failure: the all-words forms log the conjunctive error and the
// any-words forms the disjunctive one.
TEST_F(BooleanSearchTest, AClosedIndexIsAFailureOfTheSearch) {
  t.index.CloseWordIndexDb();
  BooleanSearch search = Search();
  QueryRecord q = Query({QStringLiteral("apple")});
  search.AllWordsSearch(q, true);
  search.AnyWordsSearch(q);
  search.AllWordsThesaurusSearch(q);
  search.AnyWordsThesaurusSearch(q);
  EXPECT_EQ(t.log.Texts(kSearchLog), (QStringList{kConjunctiveSearchError, kDisjunctiveSearchError,
                                                  kConjunctiveSearchError, kDisjunctiveSearchError}));
}

// An engine error while words are looked up is the search's failure, not a search
// that found nothing.
TEST(BooleanSearchFailure, AnEngineErrorDuringALookupIsReported) {
  // For each of the two tables, a second connection drops it from the index file; each search must
  // then log its error instead of returning an empty result.
  for (const char* dropped : {"tblWords", "tblWordLocation"}) {
    test::TestIndex t;
    t.AddFile(QStringLiteral("a.txt"), QStringLiteral("apple pear"));
    Database other;
    ASSERT_TRUE(
        other.Open(t.Dir() + QStringLiteral("WordIndex.mdb"), QStringLiteral("test"), OpenMode::ReadWrite)
            .ok());
    ASSERT_TRUE(other.Execute(QStringLiteral("DROP TABLE %1;").arg(QLatin1String(dropped))).ok());
    other.Close();
    // The index is reopened after the other connection closes, so its searches run against the
    // file with the table gone.
    t.index.CloseWordIndexDb();
    ASSERT_TRUE(t.index.OpenWordIndexDb(t.Dir()));
    SharedState state;
    state.SearchBusy = true;
    test::CountingPump pump;
    BooleanSearch search(t.index, nullptr, state, t.log, pump);
    QueryRecord all = Query({QStringLiteral("apple"), QStringLiteral("pear")});
    search.AllWordsSearch(all, true);
    QueryRecord any = Query({QStringLiteral("apple"), QStringLiteral("pear")});
    search.AnyWordsSearch(any);
    QueryRecord allGroups = ThesaurusQuery({{QStringLiteral("apple")}, {QStringLiteral("pear")}});
    search.AllWordsThesaurusSearch(allGroups);
    QueryRecord anyGroups = ThesaurusQuery({{QStringLiteral("apple")}, {QStringLiteral("pear")}});
    search.AnyWordsThesaurusSearch(anyGroups);
    EXPECT_EQ(t.log.Texts(kSearchLog), (QStringList{kConjunctiveSearchError, kDisjunctiveSearchError,
                                                    kConjunctiveSearchError, kDisjunctiveSearchError}))
        << dropped;
    // The failed all-words search leaves no locations behind.
    EXPECT_TRUE(all.Locations.empty());
  }
}

// Random corpus, random queries: the searches against a scan of what was indexed.
TEST_F(BooleanSearchTest, ResultsMatchABruteForceScanOfARandomCorpus) {
  const QStringList vocabulary = {QStringLiteral("red"),  QStringLiteral("blue"), QStringLiteral("green"),
                                  QStringLiteral("gold"), QStringLiteral("cat"),  QStringLiteral("dog"),
                                  QStringLiteral("sun"),  QStringLiteral("moon")};
  // A fixed seed gives the same corpus and queries on every run.
  std::mt19937 rng(7);
  std::map<QString, std::vector<Triple>> truth;  // word -> its locations in index order
  std::set<qint64> tables;                       // sources a filter of ".mdb" rejects
  EXPECT_TRUE(t.index.Begin());
  // Even sources are tables in db.mdb with 3 fields of 12 records; odd ones are text files with
  // field 0, record 0 only. Each word lands at each location with a chance of one in three.
  for (int s = 0; s < 6; ++s) {
    const bool table = s % 2 == 0;
    const qint64 id = table ? t.AddSource(t.Dir() + QStringLiteral("db.mdb"), QStringLiteral("T%1").arg(s))
                            : t.AddSource(t.Dir() + QStringLiteral("f%1.txt").arg(s));
    if (table) tables.insert(id);
    for (int field = 0; field < (table ? 3 : 1); ++field)
      for (int record = 0; record < (table ? 12 : 1); ++record)
        for (const QString& w : vocabulary)
          if (rng() % 3 == 0) {
            t.AddWords(id, {w}, field, record);
            truth[w].emplace_back(id, field, record);
          }
  }
  EXPECT_TRUE(t.index.Commit());
  // Sorting puts each list in (source, field, record) order, which the test takes as the index's
  // order, and lets binary_search test membership below.
  for (auto& [w, list] : truth) std::sort(list.begin(), list.end());

  for (int round = 0; round < 60; ++round) {
    QStringList words;
    // One to three words, repeats allowed; every seventh round adds a word never indexed, which
    // must empty the all-words result.
    for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) words << vocabulary[rng() % vocabulary.size()];
    if (round % 7 == 0) words << QStringLiteral("absent");
    // Even rounds ignore the maximum of 7; rounds where round % 3 == 1 turn away every .mdb table.
    state.IgnoreMaxResults = round % 2 == 0;
    state.MaxResults = 7;
    const size_t limit = state.IgnoreMaxResults ? SIZE_MAX : 7;
    RejectingFilter filter(QStringLiteral(".mdb"));
    const bool filtered = round % 3 == 1;
    auto rejected = [&](const Triple& x) { return filtered && tables.contains(std::get<0>(x)); };

    // All-words: the first word's locations in order, minus rejected ones, keeping only those
    // every later word also has.
    std::vector<Triple> all = truth[words.front()];
    std::erase_if(all, rejected);
    for (const QString& w : words.mid(1))
      std::erase_if(
          all, [&](const Triple& x) { return !std::binary_search(truth[w].begin(), truth[w].end(), x); });
    // Any-words: each word's locations in turn, skipping rejected and already listed ones, so each
    // location appears once, at its first finding.
    std::vector<Triple> any;
    for (const QString& w : words)
      for (const Triple& x : truth[w])
        if (!rejected(x) && std::find(any.begin(), any.end(), x) == any.end()) any.push_back(x);
    // The cut comes after the filtering, so a rejected source never takes a place within the
    // maximum.
    if (all.size() > limit) all.resize(limit);
    if (any.size() > limit) any.resize(limit);

    // The filter is made new each round and passed only on filtered rounds.
    BooleanSearch search = Search(filtered ? &filter : nullptr);
    QueryRecord q = Query(words);
    search.AllWordsSearch(q, true);
    EXPECT_EQ(Triples(q), all) << words.join(u' ').toStdString();
    q = Query(words);
    search.AnyWordsSearch(q);
    EXPECT_EQ(Triples(q), any) << words.join(u' ').toStdString();
  }
}

}  // namespace
}  // namespace tavik
