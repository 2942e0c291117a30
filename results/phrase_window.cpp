// Phrase windows over the phrase search's word tests, so the viewer accepts
// exactly the windows the search accepted.
#include "results/phrase_window.h"

#include <algorithm>

#include "search/phrase_match.h"

namespace tavik {

QStringList PhraseWords(QStringView window, qsizetype maxCount, const StopWordTest& isStopWord) {
  QStringList words = FirstWordsSkippingStopWords(window, maxCount, isStopWord);
  StemList(words);
  return words;
}

std::optional<PhraseWindow> NextPhraseWindow(QStringView text, const QStringList& words, qsizetype from,
                                             const StopWordTest& isStopWord) {
  // An empty first or last word would be found at every position, so no window is offered.
  if (words.isEmpty() || words.front().isEmpty() || words.back().isEmpty()) return std::nullopt;
  const QString& first = words.front();
  const QString& last = words.back();
  for (qsizetype pos = std::max<qsizetype>(from, 0); pos <= text.size();) {
    const qsizetype a = text.indexOf(first, pos, Qt::CaseInsensitive);
    if (a < 0) return std::nullopt;
    // The last word is sought from a, not after the first word, so a one-word phrase gives b == a
    // and a window of just that word.
    const qsizetype b = text.indexOf(last, a, Qt::CaseInsensitive);
    if (b < 0) return std::nullopt;
    const PhraseWindow window{a, b + last.size()};
    // A window is kept only when its first words.size() non-stop stems pass PhraseMatch; otherwise
    // the search resumes at a + 1.
    if (PhraseMatch(PhraseWords(text.sliced(a, window.end - a), words.size(), isStopWord), words))
      return window;
    pos = a + 1;
  }
  return std::nullopt;
}

}  // namespace tavik
