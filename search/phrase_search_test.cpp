// The phrase searches over a small index of files and table fields: what each
// kind accepts, the abort rule and an unreadable file passed over.
#include "search/phrase_search.h"

#include <gtest/gtest.h>

#include <QHash>
#include <tuple>

#include "indexer/convert/document_text.h"
#include "search/search_messages.h"
#include "search/testsupport/test_index.h"

namespace tavik {
namespace {

// The query as the search command prepares it: its index words, not yet stemmed.
QueryRecord Query(const QString& text) {
  QueryRecord q;
  q.Query = text;
  // The words are the index words of the text under the test stop-word list, with no synonyms.
  // Stemming is left to the searches, as in the search command.
  for (const QString& w : IndexableWords(text, test::IsTestStopWord)) q.Words.push_back(QueryWord{w, {}});
  return q;
}

// The source ids of the found locations, in their order, so a test checks both which sources were
// found and their order.
std::vector<qint64> Sources(const QueryRecord& q) {
  std::vector<qint64> out;
  for (const Location& l : q.Locations) out.push_back(l.Source);
  return out;
}

class PhraseSearchTest : public ::testing::Test {
 protected:
  // The searches poll SearchBusy and abort once it is false, so it is set for the whole test.
  // IgnoreMaxResults keeps the candidates uncapped except where a test turns it off.
  void SetUp() override {
    state.SearchBusy = true;
    state.IgnoreMaxResults = true;
  }
  // A table cell: its text in the fake table and its index words in the index.
  qint64 AddCell(const QString& table, const QString& text) {
    // Every cell is a source in the same cells.mdb, told apart only by its table name. Its words
    // go in at field 2, record 5, the only place the field-text reader below answers.
    const qint64 id = t.AddSource(t.Dir() + QStringLiteral("cells.mdb"), table);
    t.AddText(id, text.toUpper(), 2, 5);  // tables are indexed in capitals
    cells.insert(table, text);
    return id;
  }
  QueryRecord Run(const QString& text, bool exact) {
    // No source filter is given, so every candidate source passes.
    BooleanSearch boolean(t.index, nullptr, state, t.log, pump);
    PhraseSearch phrase(
        boolean, t.index, test::IsTestStopWord, t.log,
        [this](const QString& path) -> Result<QString> {
          // Counts every read of a candidate file. The optional hook lets a test act in the middle
          // of the phrase tests.
          ++fileReads;
          if (onFileRead) onFileRead();
          return ExtractText(path);
        },
        [this](const SourceRecord& source, int field, qint64 record) {
          // Looks the cell up by table name. A table with no entry yields an empty string, just as
          // a row whose text cannot be read does.
          return field == 2 && record == 5 ? cells.value(source.tableName) : QString();
        });
    // Prepares the text the way the search command does: typed as is for exact phrases, blanked
    // and lowered otherwise.
    QueryRecord q = Query(exact ? text : BlankPunctuation(text).toLower());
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
  const qint64 of = t.AddFile(QStringLiteral("of.txt"), QStringLiteral("It was a House of Cards they said."));
  const qint64 comma =
      t.AddFile(QStringLiteral("comma.txt"), QStringLiteral("cards before a house and later houses, cards"));
  const qint64 start = t.AddSource(t.WriteFile(
      QStringLiteral("start.html"), QStringLiteral("<html><body><p>House <b>cards</b></p></body></html>")));
  // AddSource indexes nothing itself, so the HTML file's words are added by hand, while its text
  // for the phrase test comes from ExtractText.
  t.AddText(start, QStringLiteral("House cards"));
  t.AddFile(QStringLiteral("apart.txt"), QStringLiteral("A house with cards now"));
  EXPECT_EQ(Sources(Run(QStringLiteral("house cards"), false)), (std::vector<qint64>{of, comma, start}));
  // All four files hold both words, so each is read once. apart.txt is read but dropped because
  // "with" lies between the words and is no stop word.
  EXPECT_EQ(fileReads, 4);
  EXPECT_TRUE(Run(QStringLiteral("cards house"), false).Locations.empty())
      << "the order of the words counts, though every file holds both";
}

TEST_F(PhraseSearchTest, TableFieldsSkipStopWordsAsFilesDo) {
  // "of" is a test stop word and is skipped inside the field, much as "House of Cards" matches in
  // of.txt.
  const qint64 withStop = AddCell(QStringLiteral("WithStop"), QStringLiteral("House of Cards"));
  const qint64 plain = AddCell(QStringLiteral("Plain"), QStringLiteral("Old houses cards"));
  AddCell(QStringLiteral("Apart"), QStringLiteral("House with cards"));
  AddCell(QStringLiteral("Gone"), QString());  // the row's text can no longer be read
  // A second source for table "Gone" carries the index words. Its field text is empty, so it is a
  // candidate that fails the phrase test.
  t.AddText(t.AddSource(t.Dir() + QStringLiteral("cells.mdb"), QStringLiteral("Gone")),
            QStringLiteral("HOUSE CARD"), 2, 5);
  EXPECT_EQ(Sources(Run(QStringLiteral("house cards"), false)), (std::vector<qint64>{withStop, plain}));
}

TEST_F(PhraseSearchTest, ExactPhrasesWithStopWordsNumbersAndPunctuationFindTheirText) {
  struct Case {
    QString phrase;
    QString holds;  // a file that holds the phrase in other letter case
    QString lacks;  // a file with the phrase's index words but not its text
  } cases[] = {
      {"house of cards", "The HOUSE OF CARDS fell", "a house, cards of old"},
      {"Raiders Of The Lost Ark", "raiders of the lost ark (1981)", "lost raiders ark"},
      {"Big, House", "a big, house", "big house"},
      {"version 2.6", "Linux Version 2.6.32", "version 2.4, then 6"},
  };
  // Files pile up across the cases. Each run therefore also shows that the files of earlier cases
  // do not hold the new phrase.
  int n = 0;
  for (const Case& c : cases) {
    const qint64 holds = t.AddFile(QStringLiteral("holds%1.txt").arg(n), c.holds);
    t.AddFile(QStringLiteral("lacks%1.txt").arg(n++), c.lacks);
    EXPECT_EQ(Sources(Run(c.phrase, true)), (std::vector<qint64>{holds})) << c.phrase.toStdString();
  }
}

TEST_F(PhraseSearchTest, ExactPhrasesCompareTableWordsAsTyped) {
  // The cell is indexed in capitals but compared as typed, "Houses Cards".
  const qint64 cell = AddCell(QStringLiteral("Sheet1"), QStringLiteral("Houses Cards"));
  EXPECT_EQ(Sources(Run(QStringLiteral("Houses Cards"), true)), (std::vector<qint64>{cell}));
  EXPECT_TRUE(Run(QStringLiteral("houses cards"), true).Locations.empty()) << "case counts in a field";
}

TEST_F(PhraseSearchTest, StopWhileTestingLeavesTheAllWordsCandidates) {
  t.AddFile(QStringLiteral("1.txt"), QStringLiteral("cards of house"));
  t.AddFile(QStringLiteral("2.txt"), QStringLiteral("house cards"));
  t.AddFile(QStringLiteral("3.txt"), QStringLiteral("cards house"));
  // The first read clears SearchBusy, so the phrase tests stop before they decide any file.
  onFileRead = [this] { state.SearchBusy = false; };
  const QueryRecord q = Run(QStringLiteral("house cards"), false);
  // All three files hold both words, and they are returned untested, including the two that fail
  // the phrase.
  EXPECT_EQ(q.Locations.size(), 3u) << "no phrase test applied";
  EXPECT_EQ(fileReads, 1);
  EXPECT_TRUE(t.log.Contains(kSearchAbortedWarning));
}

TEST_F(PhraseSearchTest, AFileThatCannotBeReadIsPassedOverWithAWarning) {
  const qint64 one = t.AddFile(QStringLiteral("1.txt"), QStringLiteral("house cards"));
  const qint64 gone = t.AddFile(QStringLiteral("2.txt"), QStringLiteral("house cards"));
  const QString gonePath = t.index.GetSourcePath(gone);
  // The indexed path no longer exists, so reading this candidate fails. The search then goes on to
  // the third file.
  ASSERT_TRUE(QFile::remove(gonePath));
  const qint64 three = t.AddFile(QStringLiteral("3.txt"), QStringLiteral("house cards"));
  EXPECT_EQ(Sources(Run(QStringLiteral("house cards"), false)), (std::vector<qint64>{one, three}));
  // The missing file still counts as a read, because the reader is asked for it.
  EXPECT_EQ(fileReads, 3);
  const QStringList logged = t.log.Texts(kSearchLog);
  ASSERT_EQ(logged.size(), 1);
  // The warning names the unreadable path, followed by the reader's reason.
  EXPECT_TRUE(logged[0].startsWith(QStringLiteral("WARNING: ") + gonePath + QStringLiteral(": ")))
      << logged[0].toStdString();
}

TEST_F(PhraseSearchTest, TheMaximumAppliesToCandidatesBeforeTheyAreTested) {
  state.IgnoreMaxResults = false;
  // With a maximum of 2, only files 1 and 2 become candidates. File 1 then fails the phrase, and
  // file 3 is never read, which gives two reads.
  state.MaxResults = 2;
  t.AddFile(QStringLiteral("1.txt"), QStringLiteral("cards house"));
  const qint64 two = t.AddFile(QStringLiteral("2.txt"), QStringLiteral("house cards"));
  t.AddFile(QStringLiteral("3.txt"), QStringLiteral("house cards"));
  EXPECT_EQ(Sources(Run(QStringLiteral("house cards"), false)), (std::vector<qint64>{two}));
  EXPECT_EQ(fileReads, 2);
}

}  // namespace
}  // namespace tavik
