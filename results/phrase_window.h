// Intelligent-phrase windows in a shown text: from an occurrence of the phrase's
// first word to the next occurrence of its last word, accepted when the window's
// words, normalised as a query is (punctuation blanked, lower case, stop words
// skipped, stemmed), contain the phrase's words in order. Finds are without
// regard to letter case, as the viewer's find is.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

#include "text/word_extraction.h"

namespace tavik {

// True when the query words joined by single blanks occur in the text words
// joined by single blanks (an exact, case-sensitive substring test); false when
// there are more query words than text words.
bool PhraseMatch(const QStringList& textWords, const QStringList& queryWords);

// The first maxCount words of the text that are not stop words, after the text's
// punctuation is blanked and it is lower-cased, each stemmed. Reads only as far
// as it needs, so a long window costs no more than its first words.
QStringList PhraseWords(QStringView text, qsizetype maxCount, const StopWordTest& isStopWord);

struct PhraseWindow {
  qsizetype start = 0;
  qsizetype end = 0;  // one past the last word's occurrence
};

// The first accepted window that starts at or after `from`; none when the first
// or the last word cannot be found any more. `words` are the phrase's stems.
std::optional<PhraseWindow> NextPhraseWindow(QStringView text, const QStringList& words, qsizetype from,
                                             const StopWordTest& isStopWord);

}  // namespace tavik
