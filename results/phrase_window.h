// Intelligent-phrase windows in a shown text: from an occurrence of the phrase's
// first word to the next occurrence of its last word, accepted when the window's
// words, normalised as a query is (punctuation blanked, lower case, stop words
// skipped, stemmed), pass the phrase search's PhraseMatch. Finds are without
// regard to letter case, as the viewer's find is.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

#include "text/word_extraction.h"

namespace tavik {

struct PhraseWindow {
  qsizetype start = 0;
  qsizetype end = 0;  // one past the last word's occurrence
};

// The window's first words as the phrase test sees them: at most maxCount words
// that are not stop words, each stemmed.
QStringList PhraseWords(QStringView window, qsizetype maxCount, const StopWordTest& isStopWord);

// The first accepted window that starts at or after `from`; none when the first
// or the last word cannot be found any more. `words` are the phrase's stems.
std::optional<PhraseWindow> NextPhraseWindow(QStringView text, const QStringList& words, qsizetype from,
                                             const StopWordTest& isStopWord);

}  // namespace tavik
