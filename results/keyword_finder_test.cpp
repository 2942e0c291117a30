// Keyword candidates per query kind, the hits the view colours and the viewer's
// next hit, checked against a slow model where the rule is a scan.
#include "results/keyword_finder.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

const StopWordTest kStop = [](const QString& w) {
  static const QStringList kWords{QStringLiteral("of"), QStringLiteral("the"), QStringLiteral("a"),
                                  QStringLiteral("and")};
  return kWords.contains(w, Qt::CaseInsensitive);
};

QueryRecord Record(int type, const QString& query, const QStringList& words, int ut = 0) {
  QueryRecord q;
  q.Type = type;
  q.UT = ut;
  q.Query = query;
  for (const QString& w : words) q.Words.push_back({w, {}});
  return q;
}

// The text of each hit, in order.
QStringList HitTexts(const QString& text, const std::vector<TextSpan>& hits) {
  QStringList out;
  for (const TextSpan& s : hits) out << text.mid(s.start, s.length);
  return out;
}

TEST(KeywordCandidatesTest, DependOnTheKindOfQuery) {
  // All or any words: the stored stems, without empty words and stop words.
  KeywordCandidates c = KeywordCandidatesFor(
      Record(1, QStringLiteral("[ house of cards ]"),
             {QStringLiteral("hous"), QString(), QStringLiteral("of"), QStringLiteral("card")}),
      kStop);
  EXPECT_EQ(c.mode, KeywordMode::Words);
  EXPECT_EQ(c.texts, (QStringList{QStringLiteral("hous"), QStringLiteral("card")}));

  // Exact phrase: the typed text between "[ " and " ]".
  c = KeywordCandidatesFor(Record(4, QStringLiteral("[ House of Cards ]"), {QStringLiteral("House")}), kStop);
  EXPECT_EQ(c.mode, KeywordMode::ExactPhrase);
  EXPECT_EQ(c.texts, QStringList{QStringLiteral("House of Cards")});
  EXPECT_TRUE(KeywordCandidatesFor(Record(4, QStringLiteral("[]"), {}), kStop).texts.isEmpty());

  // Intelligent phrase: the phrase's stems as a whole.
  c = KeywordCandidatesFor(
      Record(3, QStringLiteral("[ house cards ]"), {QStringLiteral("hous"), QStringLiteral("card")}), kStop);
  EXPECT_EQ(c.mode, KeywordMode::IntelligentPhrase);
  EXPECT_EQ(c.texts.size(), 2);

  // Thesaurus: every synonym, stemmed, without stop words.
  QueryRecord t = Record(1, QStringLiteral("[ home ]"), {}, 255);
  t.Words.push_back({QStringLiteral("home"),
                     {QStringLiteral("home"), QStringLiteral("houses"), QStringLiteral("the"),
                      QStringLiteral("dwellings")}});
  c = KeywordCandidatesFor(t, kStop);
  EXPECT_EQ(c.mode, KeywordMode::Words);
  EXPECT_EQ(c.texts, (QStringList{QStringLiteral("home"), QStringLiteral("hous"), QStringLiteral("dwell")}));
}

TEST(FindKeywordHitsTest, WholeWordsWhoseIndexWordIsACandidateInAnyCase) {
  const QString text = QStringLiteral("Houses and a house; HOUSEBOAT. Cards, \u201ccards\u201d thousand.");
  const KeywordCandidates c{KeywordMode::Words, {QStringLiteral("hous"), QStringLiteral("card")}};
  const std::vector<TextSpan> hits = FindKeywordHits(text, c, 0, kStop);
  EXPECT_EQ(HitTexts(text, hits), (QStringList{QStringLiteral("Houses"), QStringLiteral("house"),
                                               QStringLiteral("Cards"), QStringLiteral("cards")}));
  // From a start offset on only.
  EXPECT_EQ(FindKeywordHits(text, c, 12, kStop).size(), 3u);
  // Stems that are not how the word is written are found all the same.
  const QString memories = QStringLiteral("We keep old memories. Memory-barriers too.");
  EXPECT_EQ(HitTexts(memories, FindKeywordHits(memories,
                                               {KeywordMode::Words,
                                                {QStringLiteral("memori"), QStringLiteral("barrier")}},
                                               0, kStop)),
            (QStringList{QStringLiteral("memories"), QStringLiteral("Memory"), QStringLiteral("barriers")}));
}

TEST(FindKeywordHitsTest, AnExactPhraseIsOneHit) {
  const QString text = QStringLiteral("A house of cards fell.\nAnother HOUSE OF CARDS; house of  cards.");
  const KeywordCandidates c{KeywordMode::ExactPhrase, {QStringLiteral("house of cards")}};
  const std::vector<TextSpan> hits = FindKeywordHits(text, c, 0, kStop);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0], (TextSpan{2, 14}));
  EXPECT_EQ(text.mid(hits[1].start, hits[1].length), QStringLiteral("HOUSE OF CARDS"));
}

TEST(FindKeywordHitsTest, IntelligentPhraseColoursTheWordsOfEachAcceptedWindow) {
  // Accepted: stop word, punctuation and word endings between; refused: the
  // reversed order and words too far apart.
  const QString text = QStringLiteral(
      "cards before house. Houses, of Cards! house plus other words cards. house of the cards");
  const KeywordCandidates c{KeywordMode::IntelligentPhrase, {QStringLiteral("hous"), QStringLiteral("card")}};
  const std::vector<TextSpan> hits = FindKeywordHits(text, c, 0, kStop);
  EXPECT_EQ(HitTexts(text, hits), (QStringList{QStringLiteral("Houses"), QStringLiteral("Cards"),
                                               QStringLiteral("house"), QStringLiteral("cards")}));
  EXPECT_EQ(hits[0].start, text.indexOf(QStringLiteral("Houses")));
  EXPECT_EQ(hits[2].start, text.lastIndexOf(QStringLiteral("house")));

  // The viewer steps from window to window, each selected whole.
  std::optional<TextSpan> next = FindNextKeyword(text, c, 0, kStop);
  ASSERT_TRUE(next);
  EXPECT_EQ(text.mid(next->start, next->length), QStringLiteral("Houses, of Cards"));
  next = FindNextKeyword(text, c, next->start + next->length, kStop);
  ASSERT_TRUE(next);
  EXPECT_EQ(text.mid(next->start, next->length), QStringLiteral("house of the cards"));
  EXPECT_FALSE(FindNextKeyword(text, c, next->start + next->length, kStop));
}

TEST(FindKeywordHitsTest, StopsWhenTheAbortFlagIsSetAndKeepsWhatItFound) {
  QString text;
  for (int i = 0; i < 1000; ++i) text += QStringLiteral("one two ");
  const KeywordCandidates c{KeywordMode::Words, {QStringLiteral("one"), QStringLiteral("two")}};
  int polls = 0;
  const std::vector<TextSpan> hits = FindKeywordHits(text, c, 0, kStop, [&] { return ++polls <= 2; });
  EXPECT_EQ(polls, 3);
  EXPECT_GT(hits.size(), 0u);
  EXPECT_LT(hits.size(), 2000u);
}

TEST(FindNextKeywordTest, StepsFromWordToWord) {
  const QString text = QStringLiteral("cardhouse house card, Houses");
  const KeywordCandidates c{KeywordMode::Words, {QStringLiteral("hous"), QStringLiteral("card")}};
  qsizetype from = 0;
  QStringList seen;
  while (std::optional<TextSpan> hit = FindNextKeyword(text, c, from, kStop)) {
    seen << QString::number(hit->start) + QLatin1Char(':') + text.mid(hit->start, hit->length);
    from = hit->start + hit->length;
  }
  EXPECT_EQ(seen, (QStringList{QStringLiteral("10:house"), QStringLiteral("16:card"),
                               QStringLiteral("22:Houses")}));
}

TEST(FindNextKeywordTest, APhraseWhoseLastStemStemsAgainIsStillFound) {
  // "house" stems to "hous", which would stem again to "hou": the phrase must
  // still be found and selected whole.
  for (const char* phrase : {"release the lock", "use database", "course license"}) {
    const QString text =
        QStringLiteral("Some text. ") + QString::fromUtf8(phrase).toUpper() + QStringLiteral(" here");
    const QStringList stems = IndexWords(QString::fromUtf8(phrase), kStop);
    const KeywordCandidates c{KeywordMode::IntelligentPhrase, stems};
    const std::optional<TextSpan> hit = FindNextKeyword(text, c, 0, kStop);
    ASSERT_TRUE(hit) << phrase;
    EXPECT_EQ(text.mid(hit->start, hit->length).toLower(), QString::fromUtf8(phrase));
  }
}

}  // namespace
}  // namespace tavik
