// The thesaurus store against the Thesaurus.mdb that the build makes from WordNet
// (data/; run after a full build), and against tiny stores written here.
#include "storage/thesaurus_store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <ostream>

#include "common/testsupport/test_support.h"

namespace tavik {
namespace {

class BuiltThesaurus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_store.OpenThesaurusDb(test::BinaryDir() + QStringLiteral("/data/")))
        << "Thesaurus.mdb is missing from the build's data/ folder: build the target tavik_data first";
  }
  ThesaurusStore m_store;
};

TEST_F(BuiltThesaurus, HouseHasNounAndVerbSensesInSenseOrder) {
  WordSenses senses;
  m_store.GetWordSenses("house", senses);
  EXPECT_EQ(senses.Word, "house");
  ASSERT_EQ(senses.nouns.size(), 12);
  ASSERT_EQ(senses.verbs.size(), 2);
  EXPECT_TRUE(senses.adjs.isEmpty());
  EXPECT_TRUE(senses.advs.isEmpty());
  for (int i = 0; i < senses.nouns.size(); ++i) EXPECT_EQ(senses.nouns[i].Sense, i + 1);

  EXPECT_TRUE(senses.nouns[0].Description.startsWith("a dwelling that serves as living quarters"))
      << senses.nouns[0].Description.toStdString();
  EXPECT_TRUE(senses.nouns[0].Synonyms.isEmpty());  // a synset of its own
  EXPECT_EQ(senses.nouns[1].Synonyms, QStringList({"firm", "business firm"}));
  // The verb senses come in WordNet's order: "contain or cover" first.
  EXPECT_TRUE(senses.verbs[0].Description.startsWith("contain or cover"));
  EXPECT_EQ(senses.verbs[1].Synonyms, QStringList({"put up", "domiciliate"}));
}

TEST_F(BuiltThesaurus, LookupsIgnoreCaseAndBlankQuotes) {
  struct Case {
    QString typed, blanked;
    bool found;
  } cases[] = {
      {"HOUSE", "HOUSE", true},     {"'house'", "house", true}, {"house's", "house s", false},
      {"o'clock", "o clock", true},  // stored with its quote, found with it blanked
      {"put up", "put up", true},   {"'", "", false},           {"qwertyuiop", "qwertyuiop", false},
  };
  for (const Case& c : cases) {
    QString word = c.typed;
    EXPECT_EQ(m_store.GetThesaurusWordId(word) > 0, c.found) << c.typed.toStdString();
    EXPECT_EQ(word, c.blanked);
  }
  WordSenses clock;
  m_store.GetWordSenses("o'clock", clock);
  EXPECT_EQ(clock.Word, "o'clock");
  EXPECT_EQ(clock.advs.size(), 1);
  EXPECT_EQ(m_store.GetThesaurusWord(m_store.GetThesaurusWordId(clock.Word)), "o'clock");
  // Words keep WordNet's spelling; lower case wins where both occur.
  QString einstein = "einstein";
  EXPECT_EQ(m_store.GetThesaurusWord(m_store.GetThesaurusWordId(einstein)), "Einstein");
  QString mercury = "MERCURY";
  EXPECT_EQ(m_store.GetThesaurusWord(m_store.GetThesaurusWordId(mercury)), "mercury");
}

TEST_F(BuiltThesaurus, AbsentWordLeavesEveryListEmpty) {
  WordSenses senses;
  senses.nouns.append(WordSense{"stale", 1, {}});
  m_store.GetWordSenses("qwertyuiop", senses);
  EXPECT_EQ(senses.Word, "qwertyuiop");
  EXPECT_TRUE(senses.nouns.isEmpty() && senses.verbs.isEmpty() && senses.adjs.isEmpty() &&
              senses.advs.isEmpty());
}

TEST_F(BuiltThesaurus, SatelliteAdjectivesAndMarkersAreAdjectives) {
  WordSenses senses;
  m_store.GetWordSenses("galore", senses);  // "galore(ip)" in the data: marker dropped
  ASSERT_EQ(senses.adjs.size(), 2);
  EXPECT_EQ(senses.adjs[1].Synonyms, QStringList({"abounding"}));
}

// A store with two words, one sense whose synonyms include an id that resolves to
// no word.
class TinyThesaurus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_setup = m_dir.path() + QLatin1Char('/');
    ThesaurusWriter w;
    ASSERT_TRUE(w.Create(m_setup + kThesaurusFileName, StorePassword()).ok());
    const qint64 alpha = *w.AddWord("Alpha");
    const qint64 beta = *w.AddWord("beta");
    const qint64 first = *w.AddDescription("first letter");
    const qint64 noun = *w.AddWordSense(alpha, kNoun, 1, first);
    ASSERT_TRUE(w.AddSynonym(noun, 9999).ok());
    ASSERT_TRUE(w.AddSynonym(noun, beta).ok());
    ASSERT_TRUE(w.AddSynonym(noun, 8888).ok());
    (void)*w.AddWordSense(alpha, kAdverb, 1, 7777);  // its description is gone too
    ASSERT_TRUE(w.Finish().ok());
  }
  QTemporaryDir m_dir;
  QString m_setup;
};

TEST_F(TinyThesaurus, UnresolvedSynonymsAndDescriptionsAreSkipped) {
  ThesaurusStore store;
  ASSERT_TRUE(store.OpenThesaurusDb(m_setup));
  WordSenses senses;
  store.GetWordSenses("ALPHA", senses);
  ASSERT_EQ(senses.nouns.size(), 1);
  EXPECT_EQ(senses.nouns[0].Description, "first letter");
  EXPECT_EQ(senses.nouns[0].Synonyms, QStringList({"beta"}));  // three rows, one word
  ASSERT_EQ(senses.advs.size(), 1);
  EXPECT_EQ(senses.advs[0].Description, "");
  EXPECT_EQ(store.GetThesaurusWord(9999), "");
  EXPECT_EQ(store.GetDescription(-1), "");
}

TEST_F(TinyThesaurus, OpenAndCloseCycles) {
  ThesaurusStore store;
  EXPECT_TRUE(store.CloseThesaurusDb());  // closing a closed handle is harmless
  QString word = "alpha";
  EXPECT_EQ(store.GetThesaurusWordId(word), -1);  // not open
  ASSERT_TRUE(store.OpenThesaurusDb(m_setup));
  EXPECT_GT(store.GetThesaurusWordId(word), 0);
  EXPECT_TRUE(store.CloseThesaurusDb());
  EXPECT_TRUE(store.CloseThesaurusDb());
  EXPECT_FALSE(store.IsOpen());
  ASSERT_TRUE(store.OpenThesaurusDb(m_setup));  // the word-sense dialog reopens per word
  EXPECT_GT(store.GetThesaurusWordId(word), 0);
}

TEST(ThesaurusStore, MissingOrForeignStoresDoNotOpen) {
  QTemporaryDir dir;
  const QString setup = dir.path() + QLatin1Char('/');
  ThesaurusStore store;
  EXPECT_FALSE(store.OpenThesaurusDb(setup));

  ThesaurusWriter other;
  ASSERT_TRUE(other.Create(setup + kThesaurusFileName, StorePassword() + QStringLiteral("-other")).ok());
  ASSERT_TRUE(other.Finish().ok());
  EXPECT_FALSE(store.OpenThesaurusDb(setup));  // written with another password

  WordSenses senses;
  store.GetWordSenses("alpha", senses);
  EXPECT_TRUE(senses.nouns.isEmpty());
}

TEST(BlankQuotes, ReplacesQuotesAndTrimsBlanks) {
  EXPECT_EQ(BlankQuotes("don't"), "don t");
  EXPECT_EQ(BlankQuotes(" 'quoted' "), "quoted");
  EXPECT_EQ(BlankQuotes("'''"), "");
  EXPECT_EQ(BlankQuotes("plain"), "plain");
}

}  // namespace
}  // namespace tavik
