// Which texts of a shown result are keywords of its query, and where they are.
// The viewer colours what this finds; finding is done here on the box's plain
// text (positions are the box's character positions), without regard to letter
// case. Words are found as the search found them: a written word is a hit when its
// index word is a candidate, and the whole written word is the hit ("houses" for
// the stem "hous"), never a piece of a longer word.
//
// Candidates by query:
//   thesaurus used          the index words of each synonym of each word
//   all or any words        each word (the stored stems), not empty, not a stop word
//   intelligent phrase      the phrase's stems, found together as the phrase search
//                           finds them (phrase_match.h)
//   exact phrase            the Query text without its enclosing "[ " and " ]", as text
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

#include "storage/records.h"
#include "text/word_extraction.h"

namespace tavik {

struct TextSpan {
  qsizetype start = 0;
  qsizetype length = 0;
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

enum class KeywordMode { Words, IntelligentPhrase, ExactPhrase };

struct KeywordCandidates {
  KeywordMode mode = KeywordMode::Words;
  // Words: the texts searched, in order. IntelligentPhrase: the phrase's stems.
  // ExactPhrase: the one phrase.
  QStringList texts;
};

KeywordCandidates KeywordCandidatesFor(const QueryRecord& query, const StopWordTest& isStopWord);

// Called before every search; false stops the finding (the abort-view flag).
using KeepFinding = std::function<bool()>;

// Every hit from `start` on, as HighlightKeywords colours them: each candidate
// word wherever it stands; for an intelligent phrase, the phrase's words at each
// place the phrase stands; for an exact phrase, each occurrence of its text (each
// search starting one character after the previous hit). Hits come in the order
// found and may overlap. Stops early, keeping what was found, when keepFinding says
// so.
std::vector<TextSpan> FindKeywordHits(QStringView text, const KeywordCandidates& candidates, qsizetype start,
                                      const StopWordTest& isStopWord, const KeepFinding& keepFinding = {});

// The nearest hit at or after `from` (HighlightNextKeyword): the next candidate
// word; for an intelligent phrase the next place it stands, from its first word to
// its last; for an exact phrase its next occurrence. None when there is no further
// hit.
std::optional<TextSpan> FindNextKeyword(QStringView text, const KeywordCandidates& candidates, qsizetype from,
                                        const StopWordTest& isStopWord);

}  // namespace tavik
