// The phrase searches over a small index of files and table fields: what each
// kind accepts, the abort rule and the failure of an unreadable file.
#include "search/phrase_search.h"

#include <gtest/gtest.h>

#include <QHash>
#include <tuple>

#include "indexer/convert/document_text.h"
#include "search/search_messages.h"
#include "search/testsupport/test_index.h"

namespace tavik {
namespace {

QueryRecord Query(const QString& text) {
  QueryRecord q;
  q.Query = text;
  for (const QString& w : Tokenize(text)) q.Words.push_back(QueryWord{w, {}});
  return q;
}

std::vector<qint64> Sources(const QueryRecord& q) {
  std::vector<qint64> out;
  for (const Location& l : q.Locations) out.push_back(l.Source);
  return out;
}

class PhraseSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.SearchBusy = true;
    state.IgnoreMaxResults = true;
  }
  // A table cell: its text in the fake table and its index words in the index.
  qint64 AddCell(const QString& table, const QString& text) {
    const qint64 id = t.AddSource(t.Dir() + QStringLiteral("cells.mdb"), table);
    t.AddText(id, text.toUpper(), 2, 5);  // tables are indexed in capitals
    cells.insert(table, text);
    return id;
  }
  QueryRecord Run(const QString& text, bool exact) {
    BooleanSearch boolean(t.index, nullptr, state, t.log, pump);
    PhraseSearch phrase(
        boolean, t.index, test::IsTestStopWord, t.log,
        [this](const QString& path) -> Result<QString> {
          ++fileReads;
          if (onFileRead) onFileRead();
          return ExtractText(path);
        },
        [this](const SourceRecord& source, int field, qint64 record) {
          return field == 2 && record == 5 ? cells.value(source.TableName) : QString();
        });
    QueryRecord q = Query(exact ? text : BlankPunctuation(text).toLower());
    if (!exact)
      q.Words.erase(std::remove_if(q.Words.begin(), q.Words.end(),
                                   [](const QueryWord& w) { return test::IsTestStopWord(w.Word); }),
                    q.Words.end());
    if (exact)
      phrase.ExactPhraseSearch(q);
    else
      phrase.IntelligentPhraseSearch(q);
    return q;
  }

  test::TestIndex t;
  SharedState state;
  test::CountingPump pump;
  QHash<QString, QString> cells;  // table name -> text of its one cell
  int fileReads = 0;
  std::function<void()> onFileRead;
};

TEST_F(PhraseSearchTest, IntelligentPhrasesIgnoreCasePunctuationEndingsAndStopWordsInFiles) {
  // Punctuation stays on a word while it is stemmed, so "houses," is indexed as
  // "houses": the comma file holds the stems elsewhere too, for the all-words stage.
  const qint64 of = t.AddFile(QStringLiteral("of.txt"), QStringLiteral("It was a House of Cards they said."));
  const qint64 comma =
      t.AddFile(QStringLiteral("comma.txt"), QStringLiteral("cards before a house and later houses, cards"));
  const qint64 start = t.AddSource(t.WriteFile(
      QStringLiteral("start.html"), QStringLiteral("<html><body><p>House <b>cards</b></p></body></html>")));
  t.AddText(start, QStringLiteral("House cards"));
  t.AddFile(QStringLiteral("apart.txt"), QStringLiteral("A house with cards now"));
  EXPECT_EQ(Sources(Run(QStringLiteral("house cards"), false)), (std::vector<qint64>{of, comma, start}));
  EXPECT_EQ(fileReads, 4);
  EXPECT_TRUE(Run(QStringLiteral("cards house"), false).Locations.empty())
      << "the order of the words counts, though every file holds both";
}

TEST_F(PhraseSearchTest, TableFieldsKeepTheirStopWords) {
  AddCell(QStringLiteral("WithStop"), QStringLiteral("House of Cards"));
  const qint64 plain = AddCell(QStringLiteral("Plain"), QStringLiteral("Old houses cards"));
  AddCell(QStringLiteral("Gone"), QString());  // the row's text can no longer be read
  t.AddText(t.AddSource(t.Dir() + QStringLiteral("cells.mdb"), QStringLiteral("Gone")),
            QStringLiteral("HOUSE CARD"), 2, 5);
  EXPECT_EQ(Sources(Run(QStringLiteral("house cards"), false)), (std::vector<qint64>{plain}));
}

TEST_F(PhraseSearchTest, ExactPhrasesFindTheTypedTextInFilesInAnyCase) {
  const qint64 lower = t.AddFile(QStringLiteral("lower.txt"), QStringLiteral("old house cards here"));
  t.AddFile(QStringLiteral("of.txt"), QStringLiteral("House of Cards"));
  const qint64 upper = t.AddFile(QStringLiteral("upper.txt"), QStringLiteral("HOUSE CARDS here"));
  EXPECT_EQ(Sources(Run(QStringLiteral("House cards"), true)), (std::vector<qint64>{lower, upper}));
  EXPECT_TRUE(Run(QStringLiteral("House of Cards"), true).Locations.empty())
      << "a stop word is not in the index, so the all-words stage finds nothing";
  EXPECT_EQ(fileReads, 3);
}

TEST_F(PhraseSearchTest, ExactPhrasesCompareTableWordsAsTyped) {
  const qint64 cell = AddCell(QStringLiteral("Sheet1"), QStringLiteral("Houses Cards"));
  EXPECT_EQ(Sources(Run(QStringLiteral("Houses Cards"), true)), (std::vector<qint64>{cell}));
  EXPECT_TRUE(Run(QStringLiteral("houses cards"), true).Locations.empty()) << "case counts in a field";
}

TEST_F(PhraseSearchTest, StopWhileTestingLeavesTheAllWordsCandidates) {
  t.AddFile(QStringLiteral("1.txt"), QStringLiteral("cards of house"));
  t.AddFile(QStringLiteral("2.txt"), QStringLiteral("house cards"));
  t.AddFile(QStringLiteral("3.txt"), QStringLiteral("cards house"));
  onFileRead = [this] { state.SearchBusy = false; };
  const QueryRecord q = Run(QStringLiteral("house cards"), false);
  EXPECT_EQ(q.Locations.size(), 3u) << "no phrase test applied";
  EXPECT_EQ(fileReads, 1);
  EXPECT_TRUE(t.log.Contains(kSearchAbortedWarning));
}

TEST_F(PhraseSearchTest, AFileThatCannotBeReadEndsTheSearchWithNothing) {
  t.AddFile(QStringLiteral("1.txt"), QStringLiteral("house cards"));
  const qint64 gone = t.AddFile(QStringLiteral("2.txt"), QStringLiteral("house cards"));
  ASSERT_TRUE(QFile::remove(t.index.GetSourcePath(gone)));
  t.AddFile(QStringLiteral("3.txt"), QStringLiteral("house cards"));
  EXPECT_TRUE(Run(QStringLiteral("house cards"), false).Locations.empty());
  EXPECT_EQ(fileReads, 2);
  EXPECT_EQ(t.log.Texts(kSearchLog), QStringList{kPhraseSearchError});
}

TEST_F(PhraseSearchTest, TheMaximumAppliesToCandidatesBeforeTheyAreTested) {
  state.IgnoreMaxResults = false;
  state.MaxResults = 2;
  t.AddFile(QStringLiteral("1.txt"), QStringLiteral("cards house"));
  const qint64 two = t.AddFile(QStringLiteral("2.txt"), QStringLiteral("house cards"));
  t.AddFile(QStringLiteral("3.txt"), QStringLiteral("house cards"));
  EXPECT_EQ(Sources(Run(QStringLiteral("house cards"), false)), (std::vector<qint64>{two}));
  EXPECT_EQ(fileReads, 2);
}

}  // namespace
}  // namespace tavik
