// The word-sense dialog's behaviour over a small store written here (words with 12,
// 10 and 6 senses, every part of speech) and over the store the build makes.
#include "thesaurus/sense_dialog_model.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <ostream>
#include <vector>

#include "common/testsupport/test_support.h"

namespace tavik {
namespace {

// One sense to write: its part of speech, its gloss and the words linked to it as synonyms.
struct FakeSense {
  int type;
  QString description;
  QStringList synonyms;
};

// "house": 12 nouns and 2 verbs; "ten": 10 nouns; "six": 6 verbs; "fast": one sense
// of each part of speech, with the word among its own synonyms.
std::vector<std::pair<QString, std::vector<FakeSense>>> SmallThesaurus() {
  std::vector<FakeSense> house;
  // Twelve noun senses are more than two pages of five boxes, so paging reaches a shortened last
  // page.
  for (int i = 1; i <= 12; ++i) {
    house.push_back({kNoun, QStringLiteral("house noun %1").arg(i), {QStringLiteral("hn%1").arg(i)}});
  }
  house.push_back({kVerb, QStringLiteral("house verb 1"), {QStringLiteral("hv1a"), QStringLiteral("hv1b")}});
  // A verb sense without synonyms, whose caption ends in "(i.e., )".
  house.push_back({kVerb, QStringLiteral("house verb 2"), {}});
  std::vector<FakeSense> ten, six;
  // "ten" fills exactly two pages; "six" is one sense more than a page.
  for (int i = 1; i <= 10; ++i) ten.push_back({kNoun, QStringLiteral("ten %1").arg(i), {}});
  for (int i = 1; i <= 6; ++i) six.push_back({kVerb, QStringLiteral("six %1").arg(i), {}});
  // "fast" lists itself and "quick" appears twice, so the expected list shows that nothing is
  // deduplicated.
  std::vector<FakeSense> fast{
      {kNoun, QStringLiteral("abstaining from food"), {QStringLiteral("fasting")}},
      {kVerb, QStringLiteral("abstain from eating"), {QStringLiteral("abstain"), QStringLiteral("fast")}},
      {kAdjective, QStringLiteral("quick"), {QStringLiteral("quick")}},
      {kAdverb, QStringLiteral("quickly"), {QStringLiteral("quickly"), QStringLiteral("quick")}},
  };
  return {{QStringLiteral("house"), house},
          {QStringLiteral("ten"), ten},
          {QStringLiteral("six"), six},
          {QStringLiteral("fast"), fast}};
}

void WriteStore(const QString& path) {
  ThesaurusWriter writer;
  // The store is created with the password that test_support provides.
  ASSERT_TRUE(writer.Create(path, StorePassword()).ok());
  QHash<QString, qint64> ids;
  // Each distinct word is added once, whether it is a headword or only a synonym; later uses reuse
  // its id.
  auto wordId = [&](const QString& word) {
    if (!ids.contains(word)) ids.insert(word, writer.AddWord(word).value());
    return ids.value(word);
  };
  for (const auto& [word, senses] : SmallThesaurus()) {
    const qint64 id = wordId(word);
    // Sense numbers count per part of speech, indexed by type 1..4 (slot 0 unused): house's verbs
    // are numbered 1 and 2 after its twelve nouns.
    int number[5] = {};
    for (const FakeSense& s : senses) {
      const qint64 wdId =
          writer.AddWordSense(id, s.type, ++number[s.type], writer.AddDescription(s.description).value())
              .value();
      // wdId is the sense just added; each synonym links that sense to the synonym's word id.
      for (const QString& synonym : s.synonyms) ASSERT_TRUE(writer.AddSynonym(wdId, wordId(synonym)).ok());
    }
  }
  ASSERT_TRUE(writer.Finish().ok());
}

class SenseDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // The store is written under the temporary setup folder, the folder the model opens on each
    // load.
    WriteStore(m_setup + kThesaurusFileName);
    m_model.Init();
    // "zzyzx" is not in the store, so loading it gives no senses.
    m_model.SetWords({QStringLiteral("house"), QStringLiteral("ten"), QStringLiteral("six"),
                      QStringLiteral("fast"), QStringLiteral("zzyzx")});
  }
  // A word not in the query list gives -1, which SelectQueryWord ignores.
  int Row(const QString& word) const { return static_cast<int>(m_model.View().queryWords.indexOf(word)); }
  // Selects a query word, shows one part of speech and checks senses (1-based) by
  // paging to them.
  void Choose(const QString& word, int type, const std::vector<int>& senses) {
    // Selecting the query word starts from clear flags, so a Choose replaces any earlier unsaved
    // checks.
    m_model.SelectQueryWord(Row(word));
    m_model.ChooseUsage(type);
    for (int sense : senses) {
      while (sense > m_model.View().page.last) m_model.NextPage();
      while (sense < m_model.View().page.first) m_model.PreviousPage();
      // The box of a sense is its offset on the current page: sense 7 after paging to 6-10 is box
      // 1.
      m_model.CheckSense(sense - m_model.View().page.first, true);
    }
  }
  // The sense numbers of the visible boxes, read from their captions.
  std::vector<int> Shown() const {
    std::vector<int> numbers;
    for (const SenseBox& box : m_model.View().boxes) {
      // Captions start " N. ", so the text before the first "." gives the sense number.
      if (box.visible) numbers.push_back(box.caption.section(u'.', 0, 0).trimmed().toInt());
    }
    return numbers;
  }
  std::vector<int> Range(int first, int last) const {
    std::vector<int> r;
    for (int i = first; i <= last; ++i) r.push_back(i);
    return r;
  }

  QTemporaryDir m_dir;
  // Members are initialised in declaration order: m_setup needs m_dir, and m_model needs m_store,
  // m_setup and m_log built before it.
  QString m_setup = m_dir.path() + u'/';
  ThesaurusStore m_store;
  test::RecordingLog m_log;
  SenseDialogModel m_model{m_store, m_setup, m_log};
};

TEST_F(SenseDialog, LoadingAWordEnablesItsPartsOfSpeechAndClosesTheStore) {
  // Left open beforehand; after the load the test expects it closed.
  ASSERT_TRUE(m_store.OpenThesaurusDb(m_setup));  // as the search option leaves it
  m_model.SelectQueryWord(Row(QStringLiteral("house")));
  const SenseDialogView& v = m_model.View();
  EXPECT_FALSE(m_store.IsOpen());
  EXPECT_EQ(v.intro, "house");
  // house has nouns and verbs only, so the adjective and adverb buttons stay disabled.
  EXPECT_EQ(v.usageEnabled, (std::array<bool, 4>{true, true, false, false}));
  EXPECT_EQ(v.usage, 0);
  EXPECT_FALSE(v.page.buttonsVisible);
  EXPECT_TRUE(Shown().empty());
  // The flags are sized to the sense counts, 12 nouns and 2 verbs, all clear.
  EXPECT_EQ(m_model.Current().flags[0], QList<bool>(12, false));
  EXPECT_EQ(m_model.Current().flags[1], QList<bool>(2, false));

  // The adjective button is disabled, so usage stays 0.
  m_model.ChooseUsage(kAdjective);  // disabled: nothing happens
  EXPECT_EQ(v.usage, 0);
  m_model.SelectQueryWord(Row(QStringLiteral("fast")));
  EXPECT_EQ(v.usageEnabled, (std::array<bool, 4>{true, true, true, true}));
  m_model.SelectQueryWord(Row(QStringLiteral("zzyzx")));  // not in the thesaurus
  EXPECT_EQ(v.intro, "zzyzx");
  // A word with no senses leaves every part-of-speech button disabled.
  EXPECT_EQ(v.usageEnabled, (std::array<bool, 4>{false, false, false, false}));
}

TEST_F(SenseDialog, PagesThroughTwelveTenAndSixSenses) {
  struct Walk {
    QString word;
    int type;
    // Each press: true for NextPage, false for PreviousPage, with the senses expected on show
    // afterwards.
    std::vector<std::pair<bool, std::vector<int>>> presses;  // next?, shown senses
  } walks[] = {
      {QStringLiteral("house"),
       kNoun,
       {{true, Range(6, 10)}, {true, Range(8, 12)}, {false, Range(3, 7)}, {false, Range(1, 5)}}},
      {QStringLiteral("ten"), kNoun, {{true, Range(6, 10)}, {true, Range(6, 10)}}},
      {QStringLiteral("six"), kVerb, {{true, Range(2, 6)}}},
      {QStringLiteral("house"), kVerb, {}},
  };
  for (const Walk& w : walks) {
    m_model.SelectQueryWord(Row(w.word));
    m_model.ChooseUsage(w.type);
    const int count = static_cast<int>(m_model.Senses().ForType(w.type)->size());
    EXPECT_EQ(Shown(), Range(1, std::min(count, 5))) << w.word.toStdString();
    // Page buttons show only when a part of speech has more senses than the five boxes.
    EXPECT_EQ(m_model.View().page.buttonsVisible, count > 5);
    for (const auto& [next, shown] : w.presses) {
      next ? m_model.NextPage() : m_model.PreviousPage();
      EXPECT_EQ(Shown(), shown) << w.word.toStdString();
    }
  }
  // The last walk's two verb senses: captions of the store's senses.
  EXPECT_EQ(m_model.View().boxes[0].caption, " 1. house verb 1\n     (i.e., hv1a , hv1b )");
  EXPECT_EQ(m_model.View().boxes[1].caption, " 2. house verb 2\n     (i.e., )");
}

TEST_F(SenseDialog, CheckedSensesFollowTheirSenseAcrossPages) {
  // Senses 2, 7 and 12 lie on three different pages, so Choose pages forward between checks.
  Choose(QStringLiteral("house"), kNoun, {2, 7, 12});
  std::vector<int> checked;
  for (int i = 0; i < 12; ++i) {
    if (m_model.Current().flags[0][i]) checked.push_back(i + 1);
  }
  EXPECT_EQ(checked, (std::vector<int>{2, 7, 12}));
  // The page is 8-12 after checking 12; Previous goes to 3-7.
  m_model.PreviousPage();  // 3-7: sense 7 is the fifth box
  const auto& boxes = m_model.View().boxes;
  EXPECT_EQ(Shown(), Range(3, 7));
  EXPECT_TRUE(boxes[4].checked);
  EXPECT_FALSE(boxes[0].checked || boxes[1].checked || boxes[2].checked || boxes[3].checked);
  // Box 4 on 3-7 is sense 7, flag index 6.
  m_model.CheckSense(4, false);
  EXPECT_FALSE(m_model.Current().flags[0][6]);
  // Switching to verbs and back starts at the first page; flags are kept.
  m_model.ChooseUsage(kVerb);
  m_model.ChooseUsage(kNoun);
  EXPECT_EQ(Shown(), Range(1, 5));
  // Box 1 on page 1-5 is sense 2, still checked from before the switch.
  EXPECT_TRUE(boxes[1].checked);
}

TEST_F(SenseDialog, DefinedWordsGiveTheirCheckedSynonyms) {
  const QString house = QStringLiteral("house");
  // Never defined, or defined with nothing checked: the word alone.
  EXPECT_EQ(m_model.GetSynonymsForWord(house), QStringList{house});
  Choose(QStringLiteral("ten"), kNoun, {});
  m_model.AddToDefined();
  // ten is defined, but with no sense checked it gives only the word.
  EXPECT_EQ(m_model.GetSynonymsForWord(QStringLiteral("ten")), QStringList{"ten"});

  // Part-of-speech order, then sense order; duplicates and the word itself kept.
  m_model.SelectQueryWord(Row(QStringLiteral("fast")));
  // Each part of speech of "fast" has one sense, in box 0; checking them in reverse order does not
  // change the output order.
  for (int type : {kAdverb, kAdjective, kVerb, kNoun}) {
    m_model.ChooseUsage(type);
    m_model.CheckSense(0, true);
  }
  m_model.AddToDefined();
  // Noun "fasting", verb "abstain" and "fast", adjective "quick", adverb "quickly" and "quick":
  // part-of-speech order, duplicates kept.
  EXPECT_EQ(m_model.GetSynonymsForWord(QStringLiteral("fast")),
            QStringList({"fast", "fasting", "abstain", "fast", "quick", "quickly", "quick"}));
  // Every checked sense was found, so nothing is logged.
  EXPECT_TRUE(m_log.messages.empty());
}

TEST_F(SenseDialog, AddingAgainReplacesTheEarlierChoice) {
  Choose(QStringLiteral("house"), kNoun, {1, 11});
  m_model.AddToDefined();
  // Selecting house again clears its flags, so the noun choices 1 and 11 are gone from the new
  // selection.
  Choose(QStringLiteral("house"), kVerb, {1});  // the new selection starts clear
  EXPECT_EQ(m_model.Current().flags[0], QList<bool>(12, false));
  m_model.AddToDefined();
  EXPECT_EQ(m_model.View().definedWords, QStringList{"house"});
  EXPECT_EQ(m_model.DefinedWords().size(), 1);
  // Only verb sense 1 was checked in the replacement, giving its two synonyms.
  EXPECT_EQ(m_model.GetSynonymsForWord(QStringLiteral("house")), QStringList({"house", "hv1a", "hv1b"}));
}

TEST_F(SenseDialog, SelectingADefinedWordShowsItsChoices) {
  Choose(QStringLiteral("house"), kNoun, {9});
  m_model.AddToDefined();
  Choose(QStringLiteral("six"), kVerb, {6});
  m_model.AddToDefined();
  EXPECT_EQ(m_model.View().definedWords, QStringList({"house", "six"}));

  m_model.SelectDefinedWord(0);
  const SenseDialogView& v = m_model.View();
  EXPECT_EQ(v.definedRow, 0);
  EXPECT_EQ(v.queryRow, -1);
  EXPECT_EQ(v.intro, "house");
  EXPECT_TRUE(Shown().empty());  // nothing shows until a part of speech is chosen
  m_model.ChooseUsage(kNoun);
  m_model.NextPage();
  // Sense 9 on page 6-10 is box 3 (9 - 6).
  EXPECT_TRUE(v.boxes[3].checked);  // sense 9 on page 6-10

  // Changes to a defined word's copy count only once added from the query list;
  // with no query word selected, Add does nothing.
  m_model.CheckSense(0, true);
  // Box 0 is sense 6, checked only in the copy; SelectDefinedWord cleared queryRow, so this Add
  // does nothing and house keeps only sense 9.
  m_model.AddToDefined();
  EXPECT_EQ(m_model.GetSynonymsForWord(QStringLiteral("house")), QStringList({"house", "hn9"}));

  m_model.SelectQueryWord(Row(QStringLiteral("six")));
  EXPECT_EQ(v.definedRow, -1);
  // Selecting the query word clears the defined-word row and loads six's verb flags clear, not its
  // defined choice.
  EXPECT_EQ(m_model.Current().flags[1], QList<bool>(6, false));
}

TEST_F(SenseDialog, DefinedWordsLastAcrossSearches) {
  Choose(QStringLiteral("house"), kNoun, {2});
  m_model.AddToDefined();
  // The end of a search: each query word is asked for, as a search would.
  for (const QString& w : m_model.View().queryWords) m_model.GetSynonymsForWord(w);

  m_model.Init();
  // A new search: query words replaced, no row selected, defined words kept.
  m_model.SetWords({QStringLiteral("big"), QStringLiteral("house")});
  EXPECT_EQ(m_model.View().queryRow, -1);
  EXPECT_EQ(m_model.View().definedWords, QStringList{"house"});
  m_model.AddToDefined();  // no query word selected
  EXPECT_EQ(m_model.View().definedWords, QStringList{"house"});
  EXPECT_EQ(m_model.GetSynonymsForWord(QStringLiteral("house")), QStringList({"house", "hn2"}));
}

TEST_F(SenseDialog, InitHidesThePageButtons) {
  Choose(QStringLiteral("house"), kNoun, {});
  // house has 12 nouns, more than five, so the page buttons show before Init.
  ASSERT_TRUE(m_model.View().page.buttonsVisible);
  m_model.Init();
  EXPECT_FALSE(m_model.View().page.buttonsVisible);
}

TEST_F(SenseDialog, ChecksTheStoreCannotMatchLogTheFailure) {
  Choose(QStringLiteral("house"), kNoun, {3});
  m_model.ChooseUsage(kVerb);
  m_model.CheckSense(1, true);
  // Defined with noun sense 3 and verb sense 2 checked.
  m_model.AddToDefined();
  // Without the file each load finds no senses.
  ASSERT_TRUE(QFile::remove(m_setup + kThesaurusFileName));

  // Noun sense 3 is the first checked flag and is now missing, so the word comes back alone with
  // one error logged.
  EXPECT_EQ(m_model.GetSynonymsForWord(QStringLiteral("house")), QStringList{"house"});
  EXPECT_EQ(m_log.Texts(kOutputLog), QStringList{"ERROR: Failed to retrieve synonyms."});
  // Loading a word from a missing store is silent: no senses at all.
  m_model.SelectQueryWord(Row(QStringLiteral("fast")));
  EXPECT_EQ(m_model.View().usageEnabled, (std::array<bool, 4>{false, false, false, false}));
  // The load from the missing store added no message; the count is still one.
  EXPECT_EQ(m_log.messages.size(), 1u);
}

TEST(SenseDialogBuiltStore, HouseFromWordNet) {
  ThesaurusStore store;
  test::RecordingLog log;
  // The store the build writes into its data folder.
  SenseDialogModel model(store, test::BinaryDir() + QStringLiteral("/data/"), log);
  model.SetWords({QStringLiteral("house")});
  model.SelectQueryWord(0);
  ASSERT_EQ(model.View().usageEnabled, (std::array<bool, 4>{true, true, false, false}))
      << "Thesaurus.mdb is missing from the build's data/ folder: build the target tavik_data first";
  model.ChooseUsage(kNoun);
  model.NextPage();
  // NextPage moves from 1-5 to 6-10, so box 0 is sense 6.
  model.CheckSense(0, true);  // sense 6, checked first
  model.PreviousPage();
  // Back on 1-5, box 1 is sense 2; the result follows sense order, not the order of checking.
  model.CheckSense(1, true);  // sense 2 ("firm", "business firm") still comes first
  model.AddToDefined();
  const QStringList synonyms = model.GetSynonymsForWord(QStringLiteral("house"));
  ASSERT_GE(synonyms.size(), 3);
  EXPECT_EQ(synonyms.mid(0, 3), QStringList({"house", "firm", "business firm"}));
}

}  // namespace
}  // namespace tavik
