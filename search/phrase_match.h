// The word-level tests of the phrase search: whether a phrase's words stand in a
// list of words, and the split that skips stop words.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include "text/word_extraction.h"

namespace tavik {

// False when the phrase has more words than `words`; otherwise whether the phrase
// words joined by single blanks occur in the words joined by single blanks (an
// exact, case-sensitive substring test that need not start or end at a word).
bool PhraseMatch(const QStringList& words, const QStringList& phrase);

// The first maxCount pieces of text between delimiters that are non-empty and not
// stop words, in order; the list always has maxCount entries, the ones beyond the
// pieces found being empty.
QStringList SplitSkippingStopWords(QStringView text, qsizetype maxCount, QChar delimiter,
                                   const StopWordTest& isStopWord);

// What SplitSkippingStopWords(BlankPunctuation(text).toLower(), maxCount, ' ')
// gives, reading only as much of text as it needs: the intelligent phrase test
// runs this on stretches of whole documents.
QStringList FirstWordsSkippingStopWords(QStringView text, qsizetype maxCount, const StopWordTest& isStopWord);

}  // namespace tavik
