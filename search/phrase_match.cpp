// Phrase tests over word lists and over a text's index words.
#include "search/phrase_match.h"

#include <algorithm>

namespace tavik {

// The word-count check comes first; the rest is a plain substring test on the blank-joined
// strings.
bool PhraseMatch(const QStringList& words, const QStringList& phrase) {
  if (phrase.size() > words.size()) return false;
  return words.join(QLatin1Char(' ')).contains(phrase.join(QLatin1Char(' ')));
}

std::optional<PhraseHit> NextPhraseInText(QStringView text, const QStringList& phrase, qsizetype from,
                                          IndexWordMemo& memo) {
  // An empty phrase, or an empty word in it, gives none before any text is walked.
  const qsizetype n = phrase.size();
  if (n == 0 || std::any_of(phrase.begin(), phrase.end(), [](const QString& w) { return w.isEmpty(); }))
    return std::nullopt;
  // The last n index words, in a ring.
  std::vector<IndexWordPlace> ring(static_cast<size_t>(n));
  qsizetype seen = 0;
  std::optional<PhraseHit> hit;
  // Gives the i-th of the last n words seen, oldest first. For example, with n = 3 and seen = 5,
  // the ring holds words 2, 3 and 4, and at(0) is ring[(5 - 3) % 3] = ring[2], word 2.
  auto at = [&](qsizetype i) -> IndexWordPlace& { return ring[static_cast<size_t>((seen - n + i) % n)]; };
  ForEachIndexWord(text, from, memo, [&](const IndexWordPlace& place) {
    ring[static_cast<size_t>(seen % n)] = place;
    ++seen;
    // The earlier n - 1 words are compared only once n words are held and the newest one matches
    // the phrase's last word; returning true goes on looking.
    if (seen < n || !SameIndexWord(place.word, phrase.back())) return true;
    for (qsizetype i = 0; i + 1 < n; ++i)
      if (!SameIndexWord(at(i).word, phrase[i])) return true;
    hit.emplace();
    for (qsizetype i = 0; i < n; ++i) hit->words.push_back(at(i));
    // Returns false once the hit is recorded; hit stays empty if the text ends first.
    return false;
  });
  return hit;
}

}  // namespace tavik
