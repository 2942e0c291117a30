// Which texts of a shown result are keywords of its query, and where they are.
// The viewer colours what this finds; finding is done here on the box's plain
// text (positions are the box's character positions), without regard to letter
// case and not limited to whole words, as the viewer's find works.
//
// Candidates by query:
//   thesaurus used          each synonym of each word, stemmed, not empty, not a stop word
//   all or any words        each word (the stored stems), not empty, not a stop word
//   intelligent phrase      windows of the phrase (phrase_window.h)
//   exact phrase            the Query text without its enclosing "[ " and " ]"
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

// Every hit from `start` on, as HighlightKeywords colours them: each candidate is
// found again and again, each search starting one character after the previous
// hit; for a phrase window, each phrase word's first occurrence inside it. Hits
// come in the order found and may overlap. Stops early, keeping what was found,
// when keepFinding says so.
std::vector<TextSpan> FindKeywordHits(QStringView text, const KeywordCandidates& candidates, qsizetype start,
                                      const StopWordTest& isStopWord, const KeepFinding& keepFinding = {});

// The nearest hit at or after `from` (HighlightNextKeyword): among words the
// smallest position wins and, at equal positions, the candidate met first; for
// an intelligent phrase the next accepted window; for an exact phrase its next
// occurrence. None when there is no further hit.
std::optional<TextSpan> FindNextKeyword(QStringView text, const KeywordCandidates& candidates, qsizetype from,
                                        const StopWordTest& isStopWord);

}  // namespace tavik
