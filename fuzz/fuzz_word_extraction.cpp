// The index-word pipeline and its parts over the input read as UTF-8 (so any
// character, NUL and unpaired surrogates from bad bytes included, reaches it).
#include <cstddef>
#include <cstdint>

#include "text/word_extraction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavik;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const StopWordTest stopWords = [](const QString& w) { return w.size() == 3; };
  (void)IndexWords(text, stopWords);
  (void)IndexWords(text, StopWordTest());
  (void)CountTokens(text);
  (void)IsNumber(text);
  (void)BlankPunctuation(text);
  QStringList words = Tokenize(text, u'\t');
  StemList(words);
  (void)Stem(text);
  return 0;
}
