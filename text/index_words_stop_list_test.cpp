// The index-word pipeline with the stop-word list that the build makes (data/; run
// after a full build): stop words are tested on stems, and contractions split at
// the apostrophe, so their stems and pieces must be caught in any letter case.
#include <gtest/gtest.h>

#include <ostream>

#include "common/testsupport/test_support.h"
#include "storage/stop_words_store.h"
#include "text/word_extraction.h"

namespace tavik {
namespace {

TEST(IndexWordsWithStopList, StopWordsInEveryFormAreDropped) {
  StopWordsStore store;
  ASSERT_TRUE(store.OpenStopWordsDb(test::BinaryDir() + QStringLiteral("/data/")))
      << "StopWords.mdb is missing from the build's data/ folder: build the target tavik_data first";
  const StopWordTest isStop = [&store](const QString& w) { return store.IsStopWord(w); };
  struct Case {
    QString text;
    QStringList words;
  } cases[] = {
      {"The house and the WIDGETS was there", {"hous", "WIDGET"}},
      {"It's DON'T You're isn't (Everything) THEMSELVES", {}},
      {"Whatever happened, nobody named the ships", {"happen", "name", "ship"}},
      {"Don\u2019t we\u2019re O\u2019Brien", {"O", "Brien"}},
      {"THE HARBOUR WAS QUIET", {"HARBOUR", "QUIET"}},
  };
  for (const Case& c : cases) EXPECT_EQ(IndexWords(c.text, isStop), c.words) << c.text.toStdString();
}

}  // namespace
}  // namespace tavik
