// The stop-word store against the StopWords.mdb that the build makes (data/; run
// after a full build), and against small stores made here.
#include "storage/stop_words_store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/testsupport/test_support.h"
#include "storage/database.h"

namespace tavik {
namespace {

// The trailing slash is needed because OpenStopWordsDb appends the file name to this prefix as
// given.
QString BuiltStoreDir() { return test::BinaryDir() + QStringLiteral("/data/"); }

class BuiltStopWords : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test opens the built store anew. A failed ASSERT here ends the test before its body
    // runs and prints the hint below.
    ASSERT_TRUE(m_store.OpenStopWordsDb(BuiltStoreDir()))
        << "StopWords.mdb is missing from the build's data/ folder: build the target tavik_data first";
  }
  StopWordsStore m_store;
};

TEST_F(BuiltStopWords, FunctionWordsInAnyCaseAreStopWords) {
  for (const char* w : {"the", "THE", "The", "tHe", "and", "which", "Themselves"})
    EXPECT_TRUE(m_store.IsStopWord(w)) << w;
  // Only whole keys match: the empty string, the prefix "th" and the two-word "the cat" are each
  // looked up as one key, and each misses.
  for (const char* w : {"house", "widget", "", "th", "the cat"}) EXPECT_FALSE(m_store.IsStopWord(w)) << w;
  // A loose floor that catches an empty or cut-short table without tying the test to the exact
  // length of the list.
  EXPECT_GT(m_store.Size(), 200);
}

TEST_F(BuiltStopWords, CoversWhatIndexingAndQueriesMakeOfStopWords) {
  // Indexing tests stems with blanked punctuation; queries split at the apostrophe.
  for (const char* w : {"wa", "thi", "veri", "becaus", "don t", "it", "you r", "don", "t", "isn", "s"})
    EXPECT_TRUE(m_store.IsStopWord(w)) << w;
  // Stems that are words of their own stay searchable.
  for (const char* w : {"name", "quit", "noon", "sever", "accord", "won"})
    EXPECT_FALSE(m_store.IsStopWord(w)) << w;
}

TEST_F(BuiltStopWords, AnswersEqualTheTablesOwnComparison) {
  Database db;
  ASSERT_TRUE(db.Open(BuiltStoreDir() + kStopWordsFileName, QString(), OpenMode::ReadOnly).ok());
  // This is the table's own answer: a count of the rows whose StopWordKey equals FoldKey of the
  // word. count(*) yields exactly one row, so Next must return true.
  Result<Statement> st =
      db.Prepare(QStringLiteral("SELECT count(*) FROM tblStopWords WHERE StopWordKey = ?;"));
  ASSERT_TRUE(st.ok());
  for (const char* w :
       {"the", "The", "OURSELVES", "Whom", "house", "AN", "a", "i", "I", "x", "don t", "Don T"}) {
    ASSERT_TRUE(st->BindAll(FoldKey(QString::fromUtf8(w))).ok());
    ASSERT_TRUE(*st->Next());
    EXPECT_EQ(m_store.IsStopWord(QString::fromUtf8(w)), st->Int(0) > 0) << w;
  }
}

TEST_F(BuiltStopWords, RemoveStopWordsKeepsTheOtherWordsInOrder) {
  QStringList words{"the", "cat", "AND", "sat", "on", "mat"};
  m_store.RemoveStopWords(words);
  // Three of the six words go, "AND" despite its case, and "cat", "sat" and "mat" keep their
  // order.
  EXPECT_EQ(words, QStringList({"cat", "sat", "mat"}));

  QStringList only{"The", "and", "of"};
  m_store.RemoveStopWords(only);
  EXPECT_TRUE(only.isEmpty());
}

TEST(StopWordsStore, MissingStoreFailsAndNothingIsAStopWord) {
  QTemporaryDir dir;
  StopWordsStore store;
  // An empty temporary directory has no StopWords.mdb, so opening fails and the key set stays
  // empty.
  EXPECT_FALSE(store.OpenStopWordsDb(dir.path() + QLatin1Char('/')));
  EXPECT_FALSE(store.IsOpen());
  EXPECT_FALSE(store.IsStopWord("the"));
  QStringList words{"the", "cat"};
  store.RemoveStopWords(words);
  EXPECT_EQ(words, QStringList({"the", "cat"}));
  EXPECT_TRUE(store.CloseStopWordsDb());
}

TEST(StopWordsStore, CaseIsIgnoredBeyondAsciiAndQuotesAreJustCharacters) {
  QTemporaryDir dir;
  const QString setup = dir.path() + QLatin1Char('/');
  // Five words give four keys: "Über" and "über" fold alike, and the unique index with
  // insert-or-ignore keeps one of them, hence Size 4 below.
  ASSERT_TRUE(
      CreateStopWordsStore(setup + kStopWordsFileName, {"CAFÉ", "o'clock", "x' OR '1'='1", "Über", "über"})
          .ok());
  EXPECT_FALSE(CreateStopWordsStore(setup + kStopWordsFileName, {"again"}).ok());  // never overwrites

  StopWordsStore store;
  ASSERT_TRUE(store.OpenStopWordsDb(setup));
  EXPECT_EQ(store.Size(), 4);
  for (const char* w : {"café", "Café", "O'CLOCK", "x' OR '1'='1", "ÜBER"})
    EXPECT_TRUE(store.IsStopWord(QString::fromUtf8(w))) << w;
  // The decomposed spelling (e + combining acute) is the same word.
  EXPECT_TRUE(store.IsStopWord(QStringLiteral("cafe\u0301")));
  // A prefix of a stored word, such as the "x" that starts the quoted one, is not a match.
  EXPECT_FALSE(store.IsStopWord("x"));

  EXPECT_TRUE(store.CloseStopWordsDb());
  // Closing empties the set, so even a stored word misses, and a second close still returns true.
  EXPECT_FALSE(store.IsStopWord("café"));
  EXPECT_TRUE(store.CloseStopWordsDb());
}

}  // namespace
}  // namespace tavik
