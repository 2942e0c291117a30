// Phrase matching over word lists, and the phrase test over a text's index words.
#include "search/phrase_match.h"

#include <gtest/gtest.h>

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

TEST(PhraseInText, FindsTheIndexWordsTogetherInQueryOrder) {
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
      {"cards house", L({"card", "hous"}), true},
      {"cards house", L({"hous", "card"}), false},
      {"", L({"hous"}), false},
      // Words whose stem is not how they are written.
      {"a full memory barrier here", L({"memori", "barrier"}), true},
      {"we were happy, people", L({"happi", "peopl"}), true},
      {"the real-time clock", L({"real", "time", "clock"}), true},
      {"\"Memories\" (barriers)", L({"memori", "barrier"}), true},
      // Whole words only: a stem inside a longer word is not that word.
      {"lighthouses cards", L({"hous", "card"}), false},
      {"thousand cards", L({"hous", "card"}), false},
      // Numbers are not index words, so they do not break a phrase.
      {"version 2.6 kernel", L({"version", "kernel"}), true},
      {"o'brien's cat", L({"o", "brien", "cat"}), true},  // a lone "s" stems to nothing
  };
  IndexWordMemo memo(test::IsTestStopWord);
  for (const Case& c : cases)
    EXPECT_EQ(PhraseInText(QString::fromUtf8(c.text), c.stems, memo), c.match) << c.text;
}

TEST(PhraseInText, NamesTheWholeWrittenWordsOfEachPlace) {
  const QString text = QStringLiteral("Houses of cards; HOUSES, CARDS.");
  const QStringList phrase = L({"hous", "card"});
  IndexWordMemo memo(test::IsTestStopWord);
  const std::optional<PhraseHit> first = NextPhraseInText(text, phrase, 0, memo);
  ASSERT_TRUE(first);
  EXPECT_EQ(text.mid(first->start(), first->end() - first->start()), "Houses of cards");
  ASSERT_EQ(first->words.size(), 2u);
  EXPECT_EQ(text.mid(first->words[1].start, first->words[1].length), "cards");
  // From inside the first place's first word the search goes on to the next place,
  // never taking the rest of a word ("ouses") for a word.
  const std::optional<PhraseHit> second = NextPhraseInText(text, phrase, first->start() + 1, memo);
  ASSERT_TRUE(second);
  EXPECT_EQ(text.mid(second->start(), second->end() - second->start()), "HOUSES, CARDS");
  EXPECT_FALSE(NextPhraseInText(text, phrase, second->start() + 1, memo));
  EXPECT_FALSE(NextPhraseInText(text, {}, 0, memo));
}

}  // namespace
}  // namespace tavik
