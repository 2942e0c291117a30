// Keyword candidates per query kind and the hits the viewer colours.
#include "results/keyword_finder.h"

#include <algorithm>

#include "search/phrase_match.h"
#include "storage/records.h"

namespace tavik {

namespace {

// A text whose index word matches, by SameIndexWord, one already listed is skipped, so a stem
// reached through two synonyms is searched once and the first spelling is kept.
void AddCandidate(QStringList& texts, const QString& text) {
  for (const QString& t : texts)
    if (SameIndexWord(t, text)) return;
  texts.append(text);
}

// An empty KeepFinding never stops the finding.
bool Keep(const KeepFinding& keepFinding) { return !keepFinding || keepFinding(); }

// How many words are read between two calls of the keep-finding test.
constexpr int kWordsBetweenPolls = 256;

bool IsCandidate(const KeywordCandidates& candidates, QStringView word) {
  for (const QString& c : candidates.texts)
    if (SameIndexWord(c, word)) return true;
  return false;
}

// Calls f(&span) for each written word from `start` on whose index word is a
// candidate, and f(nullptr) for every other index word; f returns false to stop.
template <typename F>
void ForEachCandidateWord(QStringView text, const KeywordCandidates& candidates, qsizetype start,
                          const StopWordTest& isStopWord, F&& f) {
  // One memo serves every word of this scan, so each distinct written word is tested against the
  // stop words and stemmed once per call.
  IndexWordMemo memo(isStopWord);
  ForEachIndexWord(text, start, memo, [&](const IndexWordPlace& place) {
    // Non-candidates still call f, with null, so the caller can count them between polls.
    if (!IsCandidate(candidates, place.word)) return f(nullptr);
    const TextSpan span{place.start, place.length};
    return f(&span);
  });
}

}  // namespace

KeywordCandidates KeywordCandidatesFor(const QueryRecord& query, const StopWordTest& isStopWord) {
  KeywordCandidates c;
  // A non-zero UT takes precedence over Type: the mode stays Words, and every synonym is turned
  // into index words, which drops its stop words as the test's "the" shows.
  if (query.UT != 0) {
    for (const QueryWord& word : query.Words)
      for (const QString& synonym : word.Synonyms)
        for (const QString& w : IndexWords(synonym, isStopWord)) AddCandidate(c.texts, w);
    return c;
  }
  switch (query.Type) {
    case 3:
      c.mode = KeywordMode::IntelligentPhrase;
      for (const QueryWord& word : query.Words) c.texts.append(word.Word);
      return c;
    case 4: {
      // The stored text is "[ " + phrase + " ]".
      c.mode = KeywordMode::ExactPhrase;
      // For "[ House of Cards ]" (18 characters), mid(2, 14) gives "House of Cards"; a text of
      // four characters or fewer, such as "[]", leaves no candidate, so nothing is ever found.
      const QString phrase = query.Query.size() > 4 ? query.Query.mid(2, query.Query.size() - 4) : QString();
      if (!phrase.isEmpty()) c.texts.append(phrase);
      return c;
    }
    default:
      for (const QueryWord& word : query.Words)
        if (!word.Word.isEmpty() && !(isStopWord && isStopWord(word.Word))) AddCandidate(c.texts, word.Word);
      return c;
  }
}

std::vector<TextSpan> FindKeywordHits(QStringView text, const KeywordCandidates& candidates, qsizetype start,
                                      const StopWordTest& isStopWord, const KeepFinding& keepFinding) {
  std::vector<TextSpan> hits;
  switch (candidates.mode) {
    case KeywordMode::IntelligentPhrase: {
      IndexWordMemo memo(isStopWord);
      for (qsizetype pos = start;;) {
        if (!Keep(keepFinding)) return hits;
        const std::optional<PhraseHit> hit = NextPhraseInText(text, candidates.texts, pos, memo);
        if (!hit) return hits;
        for (const IndexWordPlace& w : hit->words) hits.push_back({w.start, w.length});
        // Restarting one character after the window's start finds windows that begin inside an
        // earlier one; each window adds its words one by one, not as a single span.
        pos = hit->start() + 1;
      }
    }
    case KeywordMode::ExactPhrase:
      // Each candidate is scanned to the end before the next, so hits are grouped by candidate,
      // and pos = at + 1 lets occurrences overlap.
      for (const QString& candidate : candidates.texts) {
        for (qsizetype pos = start;;) {
          if (!Keep(keepFinding)) return hits;
          const qsizetype at = text.indexOf(candidate, pos, Qt::CaseInsensitive);
          if (at < 0) break;
          hits.push_back({at, candidate.size()});
          pos = at + 1;
        }
      }
      return hits;
    case KeywordMode::Words:
      // For the test's "one two …" text with a flag true twice: poll 1 here, poll 2 after "one",
      // poll 3 after "two" returns false, so two hits are kept.
      if (candidates.texts.isEmpty() || !Keep(keepFinding)) return hits;
      {
        // Asked after every hit, as a search per hit would, and every so many
        // words in a long stretch without one.
        int sincePoll = 0;
        ForEachCandidateWord(text, candidates, start, isStopWord, [&](const TextSpan* hit) {
          if (hit) hits.push_back(*hit);
          // A stretch without hits polls only on every 256th word; a hit always polls and resets
          // the count.
          if (!hit && ++sincePoll < kWordsBetweenPolls) return true;
          sincePoll = 0;
          return Keep(keepFinding);
        });
      }
      return hits;
  }
  return hits;
}

std::optional<TextSpan> FindNextKeyword(QStringView text, const KeywordCandidates& candidates, qsizetype from,
                                        const StopWordTest& isStopWord) {
  switch (candidates.mode) {
    case KeywordMode::IntelligentPhrase: {
      IndexWordMemo memo(isStopWord);
      const std::optional<PhraseHit> hit = NextPhraseInText(text, candidates.texts, from, memo);
      if (!hit) return std::nullopt;
      // The span runs from the first word of the window to the end of its last, so the viewer
      // selects the whole phrase.
      return TextSpan{hit->start(), hit->end() - hit->start()};
    }
    case KeywordMode::ExactPhrase: {
      if (candidates.texts.isEmpty()) return std::nullopt;
      // Only the first text is searched; KeywordCandidatesFor never puts more than one into this
      // mode.
      const qsizetype at = text.indexOf(candidates.texts.front(), from, Qt::CaseInsensitive);
      if (at < 0) return std::nullopt;
      return TextSpan{at, candidates.texts.front().size()};
    }
    case KeywordMode::Words: {
      std::optional<TextSpan> next;
      ForEachCandidateWord(text, candidates, from, isStopWord, [&](const TextSpan* hit) {
        if (hit) next = *hit;
        // Returning false at the first hit stops the scan there, so next holds the nearest hit.
        return !hit;
      });
      return next;
    }
  }
  // Reached only for a mode value outside the enumeration.
  return std::nullopt;
}

}  // namespace tavik
