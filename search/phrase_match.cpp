// Phrase tests over word lists.
#include "search/phrase_match.h"

namespace tavik {

bool PhraseMatch(const QStringList& words, const QStringList& phrase) {
  if (phrase.size() > words.size()) return false;
  return words.join(QLatin1Char(' ')).contains(phrase.join(QLatin1Char(' ')));
}

namespace {

// Appends the piece unless it is empty or a stop word; true once `words` is full.
bool Take(QStringList& words, qsizetype& held, qsizetype maxCount, QString piece,
          const StopWordTest& isStopWord) {
  if (piece.isEmpty() || (isStopWord && isStopWord(piece))) return held >= maxCount;
  words[held++] = std::move(piece);
  return held >= maxCount;
}

}  // namespace

QStringList SplitSkippingStopWords(QStringView text, qsizetype maxCount, QChar delimiter,
                                   const StopWordTest& isStopWord) {
  QStringList words;
  if (maxCount <= 0) return words;
  for (qsizetype i = 0; i < maxCount; ++i) words << QString();
  qsizetype held = 0;
  qsizetype start = 0;
  while (start <= text.size()) {
    qsizetype end = text.indexOf(delimiter, start);
    if (end < 0) end = text.size();
    if (Take(words, held, maxCount, text.mid(start, end - start).toString(), isStopWord)) break;
    start = end + 1;
  }
  return words;
}

QStringList FirstWordsSkippingStopWords(QStringView text, qsizetype maxCount,
                                        const StopWordTest& isStopWord) {
  QStringList words;
  if (maxCount <= 0) return words;
  for (qsizetype i = 0; i < maxCount; ++i) words << QString();
  qsizetype held = 0;
  qsizetype i = 0;
  const qsizetype n = text.size();
  // Punctuation becomes a blank, so a piece ends at either.
  auto separates = [](QChar c) { return c == u' ' || IsPunctuationChar(c); };
  while (i < n) {
    while (i < n && separates(text[i])) ++i;
    const qsizetype start = i;
    while (i < n && !separates(text[i])) ++i;
    if (i > start && Take(words, held, maxCount, text.mid(start, i - start).toString().toLower(), isStopWord))
      break;
  }
  return words;
}

}  // namespace tavik
