// The word-level tests of the phrase search: whether a phrase's words stand in a
// list of words (a table field as typed), and where a phrase's index words stand
// one right after another in a text (files and fields alike, and the viewer).
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

#include "text/word_extraction.h"

namespace tavik {

// False when the phrase has more words than `words`; otherwise whether the phrase
// words joined by single blanks occur in the words joined by single blanks (an
// exact, case-sensitive substring test that need not start or end at a word).
bool PhraseMatch(const QStringList& words, const QStringList& phrase);

// One place where a phrase stands in a text: its words as the text writes them.
struct PhraseHit {
  std::vector<IndexWordPlace> words;  // one per phrase word, in order
  qsizetype start() const { return words.front().start; }
  qsizetype end() const { return words.back().start + words.back().length; }  // one past the last word
};

// The first place at or after `from` where the phrase's index words (stems) are
// the text's index words one right after another. What the index leaves out
// (punctuation, stop words, numbers) stands between them freely; letter case does
// not count. None when the phrase is empty or not there.
std::optional<PhraseHit> NextPhraseInText(QStringView text, const QStringList& phrase, qsizetype from,
                                          IndexWordMemo& memo);
inline bool PhraseInText(QStringView text, const QStringList& phrase, IndexWordMemo& memo) {
  return NextPhraseInText(text, phrase, 0, memo).has_value();
}

}  // namespace tavik
