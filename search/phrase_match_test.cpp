// Phrase matching over word lists, the stop-word skipping split, and the
// intelligent test of a document's text.
#include "search/phrase_match.h"

#include <gtest/gtest.h>

#include "search/phrase_search.h"
#include "search/testsupport/test_index.h"

namespace tavik {
namespace {

QStringList L(std::initializer_list<const char*> words) {
  QStringList out;
  for (const char* w : words) out << QString::fromUtf8(w);
  return out;
}

TEST(PhraseMatch, IsASubstringTestOfTheJoinedWords) {
  struct Case {
    QStringList words, phrase;
    bool match;
  } cases[] = {
      {L({"hous", "card"}), L({"hous", "card"}), true},
      {L({"the", "hous", "card", "game"}), L({"hous", "card"}), true},
      {L({"hous", "of", "card"}), L({"hous", "card"}), false},
      {L({"card", "hous"}), L({"hous", "card"}), false},
      {L({"lighthous", "cards"}), L({"hous", "card"}), true},  // no word boundary needed
      {L({"House", "Card"}), L({"hous", "card"}), false},      // case counts
      {L({"hous"}), L({"hous", "card"}), false},               // more phrase words than words
      {L({"hous card", ""}), L({"hous", "card"}), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PhraseMatch(c.words, c.phrase), c.match) << c.words.join(u'|').toStdString();
}

TEST(SplitSkippingStopWords, TakesTheFirstNonStopPiecesAndPadsWithEmptyEntries) {
  struct Case {
    const char* text;
    int maxCount;
    QChar delimiter;
    QStringList expected;
  } cases[] = {
      {"house  of cards", 2, u' ', L({"house", "cards"})},
      {"of the", 2, u' ', L({"", ""})},
      {"a b c d", 2, u' ', L({"b", "c"})},
      {"x", 3, u' ', L({"x", "", ""})},
      {"one,of,,two, three", 3, u',', L({"one", "two", " three"})},
      {"", 1, u' ', L({""})},
      {"last", 0, u' ', L({})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        SplitSkippingStopWords(QString::fromUtf8(c.text), c.maxCount, c.delimiter, test::IsTestStopWord),
        c.expected)
        << c.text;
}

TEST(SplitSkippingStopWords, TheStretchReaderEqualsBlankingLoweringAndSplitting) {
  const char* texts[] = {"The House of Cards!",
                         "  ..houses--cards, and\tmore",
                         "ÜNÏCODE Words of ÆON",
                         "don't stop",
                         "(a)(b)(c) d",
                         "",
                         "...",
                         "x.y.z"};
  for (const char* text : texts) {
    const QString t = QString::fromUtf8(text);
    for (int n = 1; n <= 4; ++n)
      EXPECT_EQ(FirstWordsSkippingStopWords(t, n, test::IsTestStopWord),
                SplitSkippingStopWords(BlankPunctuation(t).toLower(), n, u' ', test::IsTestStopWord))
          << text << " " << n;
  }
}

TEST(IntelligentTextMatch, FindsTheStemsTogetherInQueryOrder) {
  struct Case {
    const char* text;
    QStringList stems;
    bool match;
  } cases[] = {
      {"The House of Cards", L({"hous", "card"}), true},  // stop word between, any case
      {"houses, cards", L({"hous", "card"}), true},       // word ending and punctuation
      {"House cards at the very start", L({"hous", "card"}), true},
      {"The House of Cards", L({"card", "hous"}), false},  // order counts
      {"house big cards", L({"hous", "card"}), false},
      {"the house is big. House of cards.", L({"hous", "card"}), true},  // a later occurrence
      {"House", L({"hous"}), true},
      {"cards house", L({"card", "hous"}), true},  // a last stem that stems again ("hous" -> "hou")
      {"cards house", L({"hous", "card"}), false},
      {"", L({"hous"}), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PhraseSearch::IntelligentTextMatch(QString::fromUtf8(c.text), c.stems, test::IsTestStopWord),
              c.match)
        << c.text;
}

}  // namespace
}  // namespace tavik
