// The search command end to end over a small index: preparing the words, the
// message boxes, the log lines, the query list and its capacity, the thesaurus
// copy, saving, Stop, and the query options of the tab.
#include "search/query_execution.h"

#include <gtest/gtest.h>

#include <climits>

#include "indexer/convert/document_text.h"
#include "search/search_messages.h"
#include "search/testsupport/test_index.h"
#include "storage/personal_store.h"
#include "storage/thesaurus_store.h"
#include "text/word_extraction.h"
#include "thesaurus/scripted_synonym_chooser.h"

namespace tavik {
namespace {

// capacity starts at 0, the query list's size before any search. The nodes callback records each
// 1-based index and fills NodeKey the way the tree would.
class QueryExecutionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.QueryType = kAllWords;
    state.SetupDir = t.Dir();
    exec.SetSynonymChooser(&chooser);
    exec.SetAddQueryNodes([this](QueryRecord& q, int index) {
      added << index;
      q.NodeKey = QStringLiteral("key%1").arg(index);
    });
  }
  void Search(const QString& text) {
    // Sets the box text and clicks Search, as the window's Search tab would.
    exec.tab.txtSearchQuery = text;
    exec.cmdSearch_Click();
  }

  test::TestIndex t;
  SharedState state;
  test::ScriptedPrompt prompt;
  test::CountingPump pump;
  std::vector<QueryRecord> queries;
  int capacity = 0;
  ScriptedSynonymChooser chooser;
  QList<int> added;
  // Candidate files are read through ExtractText, and "of", "the" and "a" count as stop words via
  // the test list.
  QueryExecution exec{SearchServices{state, t.log, pump, prompt, t.index, test::IsTestStopWord,
                                     [](const QString& path) { return ExtractText(path); }},
                      queries, capacity};
};

TEST_F(QueryExecutionTest, QueriesWithoutSearchWordsEndBeforeTheSearch) {
  // Punctuation only gives no index words. The check comes after the log is cleared and the
  // opening line written, so that line is the only one.
  Search(QStringLiteral(" ..., ;! "));
  EXPECT_EQ(prompt.asked, QStringList{kNoValidSearchWords});
  EXPECT_EQ(exec.LastOutcome(), QueryExecution::Outcome::Refused);
  EXPECT_EQ(t.log.Texts(kSearchLog), QStringList{kInitiatingSearch});
  EXPECT_EQ(t.log.cleared, std::vector<int>{kSearchLog});

  // Stop words and numbers are no search words either, in every kind of query.
  for (const int type : {kAllWords, kAnyWords, kIntelligentPhrase, kExactPhrase}) {
    state.QueryType = type;
    // Stop words alone, and stop words with numbers, leave no index word in any of the four query
    // kinds.
    for (const QString& text : {QStringLiteral("The OF a"), QStringLiteral("of 2023 3.5%")}) {
      prompt.asked.clear();
      Search(text);
      EXPECT_EQ(prompt.asked, QStringList{kNoValidSearchWords}) << type << " " << text.toStdString();
      EXPECT_EQ(exec.LastOutcome(), QueryExecution::Outcome::Refused);
      EXPECT_EQ(t.log.Texts(kSearchLog).last(), kInitiatingSearch)
          << "nothing is logged after the opening line";
    }
  }
  // The refused searches still hand the buttons and SearchBusy back.
  EXPECT_FALSE(state.SearchBusy);
  EXPECT_TRUE(exec.tab.cmdSearchEnabled);
  EXPECT_FALSE(exec.tab.cmdSearchStopEnabled);
}

TEST_F(QueryExecutionTest, TheThesaurusIsRefusedForPhraseSearches) {
  state.UseThesaurus = true;
  for (const int type : {kIntelligentPhrase, kExactPhrase}) {
    state.QueryType = type;
    Search(QStringLiteral("house"));
  }
  // The refusal comes before the log is cleared, so the log stays empty and is never cleared. The
  // chooser is never asked.
  EXPECT_EQ(prompt.asked, (QStringList{kThesaurusWithPhrase, kThesaurusWithPhrase}));
  EXPECT_TRUE(t.log.Texts(kSearchLog).isEmpty());
  EXPECT_TRUE(t.log.cleared.empty());
  EXPECT_EQ(chooser.Calls(), 0);
}

TEST_F(QueryExecutionTest, FoundQueriesAreCountedListedAndGrowTheCapacityByTwo) {
  for (int i = 0; i < 5; ++i) t.AddFile(QStringLiteral("%1.txt").arg(i), QStringLiteral("houses"));
  t.AddFile(QStringLiteral("cat.txt"), QStringLiteral("cat"));
  // "House!" is blanked and lowered to "house" and finds the five "houses" files through its stem.
  // "zebra" finds nothing and is not listed, "cat" finds one, and the second "houses" is the third
  // listed query, which raises the capacity from 2 to 4.
  const std::pair<QString, int> runs[] = {{QStringLiteral("House!"), 2},
                                          {QStringLiteral("zebra"), 2},
                                          {QStringLiteral("cat"), 2},
                                          {QStringLiteral("houses"), 4}};
  for (const auto& [text, expectedCapacity] : runs) {
    Search(text);
    EXPECT_EQ(capacity, expectedCapacity) << text.toStdString();
  }
  EXPECT_EQ(t.log.Texts(kSearchLog),
            (QStringList{kInitiatingSearch, QStringLiteral("Completed search query.  5 records retrieved."),
                         kInitiatingSearch, kNoRecordsRetrieved, kInitiatingSearch,
                         QStringLiteral("Completed search query.  1 records retrieved."), kInitiatingSearch,
                         QStringLiteral("Completed search query.  5 records retrieved.")}));
  // Three queries, because the empty "zebra" search was not listed.
  ASSERT_EQ(queries.size(), 3u);
  EXPECT_EQ(added, (QList<int>{1, 2, 3}));
  EXPECT_EQ(queries[0].Query, QStringLiteral("[ house ]"));
  EXPECT_EQ(queries[0].NodeKey, QStringLiteral("key1"))
      << "the tree's fields are filled before the list takes it";
  EXPECT_EQ(queries[0].Type, kAllWords);
  EXPECT_EQ(queries[0].UT, 0);
  EXPECT_EQ(queries[0].Words.front().Word, QStringLiteral("hous"))
      << "without the thesaurus the stems are kept";
  EXPECT_EQ(queries[0].Locations.size(), 5u);
}

TEST_F(QueryExecutionTest, AFailingWordIndexIsReportedAsSuchNotAsNoRecords) {
  t.AddFile(QStringLiteral("a.txt"), QStringLiteral("houses"));
  // With the word index closed, each search logs its own error as the last line instead of the "no
  // records" line.
  ASSERT_TRUE(t.index.CloseWordIndexDb());
  // The intelligent phrase search fails in its all-words candidate step, so it logs the
  // conjunctive error.
  const std::pair<int, QString> kinds[] = {{kAllWords, kConjunctiveSearchError},
                                           {kAnyWords, kDisjunctiveSearchError},
                                           {kIntelligentPhrase, kConjunctiveSearchError}};
  for (const auto& [type, error] : kinds) {
    state.QueryType = type;
    Search(QStringLiteral("house"));
    EXPECT_EQ(t.log.Texts(kSearchLog).mid(t.log.Texts(kSearchLog).size() - 2),
              (QStringList{kInitiatingSearch, error}))
        << type;
  }
  EXPECT_TRUE(queries.empty());
}

TEST_F(QueryExecutionTest, ThesaurusQueriesKeepTheWordsAndSynonymsAsChosen) {
  const qint64 car = t.AddFile(QStringLiteral("car.txt"), QStringLiteral("cars"));
  const qint64 auto1 = t.AddFile(QStringLiteral("auto.txt"), QStringLiteral("automobiles"));
  // The chooser offers "the" and "automobiles" for "cars". The stop word is removed, and "cars"
  // itself appears in the stored list as the check below expects.
  chooser.Define(QStringLiteral("cars"), {QStringLiteral("the"), QStringLiteral("automobiles")});
  state.UseThesaurus = true;
  state.QueryType = kAnyWords;
  Search(QStringLiteral("Cars"));
  EXPECT_EQ(chooser.Calls(), 1);
  ASSERT_EQ(queries.size(), 1u);
  const QueryRecord& q = queries.front();
  // 255 marks a query run with the thesaurus.
  EXPECT_EQ(q.UT, 255);
  EXPECT_EQ(q.Type, kAnyWords);
  ASSERT_EQ(q.Words.size(), 1u);
  EXPECT_EQ(q.Words[0].Word, QStringLiteral("cars"));
  EXPECT_EQ(q.Words[0].Synonyms, (QStringList{QStringLiteral("cars"), QStringLiteral("automobiles")}))
      << "stop words leave the synonym list; stems do not replace the choice";
  ASSERT_EQ(q.Locations.size(), 2u);
  // Both files are found, one through the word and one through its synonym, in source order.
  EXPECT_EQ(q.Locations[0].Source, car);
  EXPECT_EQ(q.Locations[1].Source, auto1);
}

TEST_F(QueryExecutionTest, ExactPhrasesKeepTheTypedText) {
  t.AddFile(QStringLiteral("a.txt"), QStringLiteral("The Big House here"));
  state.QueryType = kExactPhrase;
  Search(QStringLiteral("BIG House"));
  // The typed case survives in the stored query text and in the search, and the file's "Big House"
  // matches regardless of letter case.
  EXPECT_EQ(exec.LastQuery().Query, QStringLiteral("[ BIG House ]"));
  EXPECT_EQ(exec.LastQuery().Locations.size(), 1u);
  Search(QStringLiteral("Big, House"));
  EXPECT_EQ(state.QueryText, QStringLiteral("Big, House")) << "neither blanked nor lowered";
  // The file holds "Big House" without the comma, so the exact text is not found.
  EXPECT_TRUE(exec.LastQuery().Locations.empty()) << "\"Big,\" is no index word";
}

TEST_F(QueryExecutionTest, FoundQueriesAreSavedAndAFailedSaveIsAWarning) {
  t.AddFile(QStringLiteral("a.txt"), QStringLiteral("apple"));
  PersonalStore personal(t.log, t.index, QStringLiteral("test"));
  exec.SetPersonalStore(&personal);
  // The store is not open, so saving fails. The search still ends with the warning as its last log
  // line.
  Search(QStringLiteral("apple"));
  EXPECT_EQ(t.log.Texts(kSearchLog).last(), kSaveQueryFailed) << "the store is not open";

  ASSERT_TRUE(personal.OpenPersonalDb(t.Dir()));
  // Only this second query reaches the store, which is why one query loads back.
  Search(QStringLiteral("apples"));
  EXPECT_NE(t.log.Texts(kSearchLog).last(), kSaveQueryFailed);
  std::vector<QueryRecord> saved;
  ASSERT_TRUE(personal.LoadQueries(saved));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].Query, QStringLiteral("[ apples ]"));
  EXPECT_EQ(saved[0].Locations.size(), 1u);
  ASSERT_EQ(saved[0].Words.size(), 1u) << "the word is filed under its index word";
  // The saved query holds the stem, while the listed query keeps what the search left.
  EXPECT_EQ(saved[0].Words[0].Word, Stem(QStringLiteral("apples")));
}

TEST_F(QueryExecutionTest, StopEndsTheSearchAndTheFoundLocationsAreKept) {
  for (const QString& word : {QStringLiteral("widget"), QStringLiteral("gadget")}) {
    // Two sheets with 5000 rows each, one holding only "widget" and the other only "gadget", so an
    // any-words search finishes one word before it starts the next.
    const qint64 id = t.AddSource(t.Dir() + word + QStringLiteral(".xls"), QStringLiteral("Sheet1"));
    t.index.Begin();
    for (int r = 0; r < 5000; ++r) t.AddWords(id, {word}, 0, r);
    t.index.Commit();
  }
  state.QueryType = kAnyWords;
  exec.tab.chkMaxResIgnore = true;
  exec.chkMaxResIgnore_Click();
  Search(QStringLiteral("widget"));
  // The polls one word takes; the next poll after that many falls just after the first word of the
  // second search.
  const int pumpsForOneWord = pump.count;
  ASSERT_EQ(queries.size(), 1u);
  t.log.messages.clear();

  // Stop is pressed at the first poll after the first word is done.
  pump.count = 0;
  pump.onPump = [&] {
    if (pump.count != pumpsForOneWord + 1) return;
    // Comes in through the pump while Search runs; SearchBusy is set, so the click returns at
    // once.
    exec.cmdSearch_Click();  // a second click while the search runs does nothing
    EXPECT_FALSE(exec.tab.cmdSearchEnabled);
    EXPECT_TRUE(exec.tab.cmdSearchStopEnabled);
    exec.cmdSearchStop_Click();
  };
  Search(QStringLiteral("widget gadget"));
  EXPECT_TRUE(t.log.Contains(kSearchAbortedWarning));
  EXPECT_EQ(t.log.Texts(kSearchLog).count(kInitiatingSearch), 1);
  // Only the first word's 5000 locations were found before Stop, and the search ends as a normal
  // one.
  EXPECT_EQ(t.log.Texts(kSearchLog).last(),
            QStringLiteral("Completed search query.  5000 records retrieved."));
  ASSERT_EQ(queries.size(), 2u) << "a stopped query is listed like any other";
  EXPECT_EQ(queries.back().Locations.size(), 5000u);
  EXPECT_FALSE(state.SearchBusy);
  EXPECT_TRUE(exec.tab.cmdSearchEnabled);
  EXPECT_FALSE(exec.tab.cmdSearchStopEnabled);
}

TEST(ParseMaxResults, ReadsTheNumberAtTheStartRoundedHalfToEven) {
  const std::pair<const char*, int> cases[] = {
      {"50", 50}, {"12abc", 12}, {"  7.5", 8}, {"6.5", 6}, {"abc", 0},
      {"", 0},    {"-3", -3},    {"1e2", 100}, {".4", 0},  {"99999999999", INT_MAX},
  };
  for (const auto& [text, value] : cases)
    EXPECT_EQ(ParseMaxResults(QString::fromLatin1(text)), value) << text;
}

TEST_F(QueryExecutionTest, AMaximumBelowOneIsRefusedAndTheBoxShowsTheCurrentOne) {
  // Only the leading number counts, so "25 rows" sets 25.
  exec.tab.txtMaxResult = QStringLiteral("25 rows");
  EXPECT_TRUE(exec.txtMaxResult_Validate());
  EXPECT_EQ(state.MaxResults, 25);
  // "0.4" rounds to 0, below 1, so it is refused and the box shows 25 again.
  exec.tab.txtMaxResult = QStringLiteral("0.4");
  EXPECT_FALSE(exec.txtMaxResult_Validate());
  EXPECT_EQ(prompt.asked, QStringList{kInvalidMaxResults});
  EXPECT_EQ(exec.tab.txtMaxResult, QStringLiteral("25"));
  EXPECT_EQ(state.MaxResults, 25);
}

TEST_F(QueryExecutionTest, TheThesaurusBoxOpensAndClosesTheStore) {
  ThesaurusStore store;
  exec.SetThesaurusStore(&store);
  // SetUp made the test directory the setup directory, and no thesaurus file exists yet, so the
  // store cannot open.
  exec.tab.chkUseThesaurus = true;
  exec.chkUseThesaurus_Click();
  EXPECT_EQ(prompt.asked, QStringList{kThesaurusOpenFailed});
  EXPECT_FALSE(exec.tab.chkUseThesaurus);
  EXPECT_FALSE(state.UseThesaurus);

  ThesaurusWriter writer;
  // The thesaurus file is created where the store looks, so the next tick opens it.
  ASSERT_TRUE(writer.Create(t.Dir() + QLatin1String(kThesaurusFileName), StorePassword()).ok());
  ASSERT_TRUE(writer.AddWord(QStringLiteral("car")).ok());
  ASSERT_TRUE(writer.Finish().ok());
  exec.tab.chkUseThesaurus = true;
  exec.chkUseThesaurus_Click();
  EXPECT_TRUE(state.UseThesaurus);
  EXPECT_TRUE(store.IsOpen());
  // Unticking closes the store and turns the flag off, with no message box.
  exec.tab.chkUseThesaurus = false;
  exec.chkUseThesaurus_Click();
  EXPECT_FALSE(state.UseThesaurus);
  EXPECT_FALSE(store.IsOpen());
}

}  // namespace
}  // namespace tavik
