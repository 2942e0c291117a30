// Keyword candidates per query kind and the hits the viewer colours.
#include "results/keyword_finder.h"

#include "results/phrase_window.h"
#include "storage/records.h"

namespace tavik {

namespace {

bool Wanted(const QString& text, const StopWordTest& isStopWord) {
  return !text.isEmpty() && !(isStopWord && isStopWord(text));
}

void AddCandidate(QStringList& texts, const QString& text) {
  if (!texts.contains(text)) texts.append(text);
}

bool Keep(const KeepFinding& keepFinding) { return !keepFinding || keepFinding(); }

}  // namespace

KeywordCandidates KeywordCandidatesFor(const QueryRecord& query, const StopWordTest& isStopWord) {
  KeywordCandidates c;
  if (query.UT != 0) {
    for (const QueryWord& word : query.Words)
      for (const QString& synonym : word.Synonyms) {
        const QString stem = Stem(synonym);
        if (Wanted(stem, isStopWord)) AddCandidate(c.texts, stem);
      }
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
      const QString phrase = query.Query.size() > 4 ? query.Query.mid(2, query.Query.size() - 4) : QString();
      if (!phrase.isEmpty()) c.texts.append(phrase);
      return c;
    }
    default:
      for (const QueryWord& word : query.Words)
        if (Wanted(word.Word, isStopWord)) AddCandidate(c.texts, word.Word);
      return c;
  }
}

std::vector<TextSpan> FindKeywordHits(QStringView text, const KeywordCandidates& candidates, qsizetype start,
                                      const StopWordTest& isStopWord, const KeepFinding& keepFinding) {
  std::vector<TextSpan> hits;
  if (candidates.mode == KeywordMode::IntelligentPhrase) {
    for (qsizetype pos = start;;) {
      if (!Keep(keepFinding)) return hits;
      const std::optional<PhraseWindow> window = NextPhraseWindow(text, candidates.texts, pos, isStopWord);
      if (!window) return hits;
      const QStringView inside = text.sliced(window->start, window->end - window->start);
      for (const QString& word : candidates.texts) {
        const qsizetype at = word.isEmpty() ? -1 : inside.indexOf(word, 0, Qt::CaseInsensitive);
        if (at >= 0) hits.push_back({window->start + at, word.size()});
      }
      pos = window->start + 1;
    }
  }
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
}

std::optional<TextSpan> FindNextKeyword(QStringView text, const KeywordCandidates& candidates, qsizetype from,
                                        const StopWordTest& isStopWord) {
  if (candidates.mode == KeywordMode::IntelligentPhrase) {
    const std::optional<PhraseWindow> window = NextPhraseWindow(text, candidates.texts, from, isStopWord);
    if (!window) return std::nullopt;
    return TextSpan{window->start, window->end - window->start};
  }
  std::optional<TextSpan> best;
  for (const QString& candidate : candidates.texts) {
    const qsizetype at = text.indexOf(candidate, from, Qt::CaseInsensitive);
    if (at >= 0 && (!best || at < best->start)) best = TextSpan{at, candidate.size()};
  }
  return best;
}

}  // namespace tavik
