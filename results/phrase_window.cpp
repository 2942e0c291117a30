// Phrase windows: the tokens of a window are read lazily, character by
// character, with the same separators BlankPunctuation and Tokenize use.
#include "results/phrase_window.h"

#include <algorithm>

namespace tavik {

bool PhraseMatch(const QStringList& textWords, const QStringList& queryWords) {
  if (queryWords.size() > textWords.size()) return false;
  return textWords.join(QLatin1Char(' ')).contains(queryWords.join(QLatin1Char(' ')));
}

QStringList PhraseWords(QStringView text, qsizetype maxCount, const StopWordTest& isStopWord) {
  QStringList words;
  QString token;
  auto take = [&] {
    if (!token.isEmpty() && !(isStopWord && isStopWord(token))) words.append(Stem(token));
    token.clear();
  };
  for (qsizetype i = 0; i < text.size() && words.size() < maxCount; ++i) {
    const QChar c = text[i];
    if (c == u' ' || IsPunctuationChar(c))
      take();
    else
      token += c.toLower();
  }
  if (words.size() < maxCount) take();
  return words;
}

std::optional<PhraseWindow> NextPhraseWindow(QStringView text, const QStringList& words, qsizetype from,
                                             const StopWordTest& isStopWord) {
  if (words.isEmpty() || words.front().isEmpty() || words.back().isEmpty()) return std::nullopt;
  const QString& first = words.front();
  const QString& last = words.back();
  for (qsizetype pos = std::max<qsizetype>(from, 0); pos <= text.size();) {
    const qsizetype a = text.indexOf(first, pos, Qt::CaseInsensitive);
    if (a < 0) return std::nullopt;
    const qsizetype b = text.indexOf(last, a, Qt::CaseInsensitive);
    if (b < 0) return std::nullopt;
    const PhraseWindow window{a, b + last.size()};
    if (PhraseMatch(PhraseWords(text.sliced(a, window.end - a), words.size(), isStopWord), words)) return window;
    pos = a + 1;
  }
  return std::nullopt;
}

}  // namespace tavik
