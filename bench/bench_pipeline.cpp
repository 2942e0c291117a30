// Throughput of the index-word pipeline on English prose, in bytes of UTF-8 text per
// second, with the stop-word list of the built StopWords.mdb (run after a full build)
// and without any stop test, next to tokenizing alone. The text is about 1 MB made
// from a fixed set of sentences in a fixed pseudo-random order, fed line by line as
// the document indexer does.
#include <benchmark/benchmark.h>

#include <random>

#include "common/testsupport/test_support.h"
#include "storage/stop_words_store.h"
#include "text/word_extraction.h"

namespace {

// Twenty sentences mixing plain words with numbers ("1887", "3.5%"), apostrophes, possessives and
// punctuation, so the tokenizer and stemmer meet these cases in the measured text.
const char* const kSentences[] = {
    "The harbour lay quiet in the early morning, and the fishing boats rocked gently against their moorings.",
    "Nobody in the village could remember when the old lighthouse had last been painted.",
    "She opened the ledger, ran her finger down the column of figures, and frowned at the total.",
    "Running between the warehouses, the children shouted to one another about the ships they had seen.",
    "In 1887 the council voted to widen the road, although the work was not finished for another nine years.",
    "He didn't believe that the letter was genuine; the handwriting was too careful, too deliberate.",
    "Prices rose by 3.5% over the winter, and the merchants complained that trade had never been slower.",
    "When the storm finally broke, the rain hammered on the slate roofs for hours without pausing.",
    "The committee's report recommended new drainage, better lighting, and a school for the younger "
    "children.",
    "Widgets, gadgets and assorted machine parts were stacked in crates along the northern wall.",
    "It's often said that a town is only as strong as the people who are willing to look after it.",
    "The doctor walked slowly up the hill, stopping now and then to catch his breath and admire the view.",
    "Several travellers arrived on Thursday, asking for rooms and a hot meal before continuing their "
    "journey.",
    "Although the bridge had been repaired twice, the engineers warned that it would not survive another "
    "flood.",
    "Her grandmother kept bees behind the cottage and sold honey at the market every Saturday.",
    "They argued about the boundary of the north field until the surveyor produced his measurements.",
    "A small library opened in the former customs house, with shelves donated by the families of the parish.",
    "Organizations representing the fishermen demanded compensation for the nets destroyed during the gale.",
    "The clock in the square struck twelve, and the shopkeepers began pulling down their shutters for lunch.",
    "Despite everything, the festival went ahead, with music, dancing and a procession of decorated carts.",
};

QStringList EnglishLines() {
  // A fixed seed gives the same line order on each run, so timings of different runs compare like
  // for like.
  std::mt19937 random(1887);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kSentences)) - 1);
  QStringList lines;
  qsizetype bytes = 0;
  // Whole sentences, each followed by a space, are appended until a line has at least 400
  // characters. Lines are added until their UTF-8 size reaches 1,000,000 bytes, so the last line
  // may push the total a little past that.
  while (bytes < 1'000'000) {
    QString line;
    while (line.size() < 400) line += QString::fromUtf8(kSentences[pick(random)]) + QLatin1Char(' ');
    bytes += line.toUtf8().size();
    lines << line;
  }
  return lines;
}

// Called after the timed loop, so converting to UTF-8 is not counted in the measured time.
qint64 Utf8Bytes(const QStringList& lines) {
  qint64 bytes = 0;
  for (const QString& l : lines) bytes += l.toUtf8().size();
  return bytes;
}

// Table text arrives in capitals, which takes the case-restoring path of the stemmer.
void IndexWithStopList(benchmark::State& state, const QStringList& lines) {
  tavik::StopWordsStore store;
  // Opened from the build tree's data folder. Without a full build the benchmark reports an error
  // instead of a misleading figure.
  if (!store.OpenStopWordsDb(tavik::test::BinaryDir() + QStringLiteral("/data/"))) {
    state.SkipWithError("StopWords.mdb not built: build the target tavik_data first");
    return;
  }
  // Captures the store by reference, so the test is only valid inside this function while the
  // store lives.
  const tavik::StopWordTest isStop = [&store](const QString& w) { return store.IsStopWord(w); };
  qint64 words = 0;
  QStringList out;
  for (auto _ : state) {
    for (const QString& line : lines) {
      // AppendIndexWords appends. Without clearing, out would keep every earlier line's words and
      // the word count would grow with each line.
      out.clear();
      tavik::AppendIndexWords(line, isStop, out);
      words += out.size();
    }
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(state.iterations() * Utf8Bytes(lines));
  // words adds up over all iterations; kIsRate divides it by the elapsed time to give words per
  // second.
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
}

void BM_IndexWordsWithStopList(benchmark::State& state) {
  // Static, so the roughly 1 MB text is built once, outside the timing, and reused by every
  // repetition.
  static const QStringList lines = EnglishLines();
  IndexWithStopList(state, lines);
}
BENCHMARK(BM_IndexWordsWithStopList)->Unit(benchmark::kMillisecond);

void BM_IndexWordsCapitalsWithStopList(benchmark::State& state) {
  static const QStringList lines = [] {
    // The same lines in the same order, only upper-cased. The difference from
    // BM_IndexWordsWithStopList is then the cost of the capitals alone.
    QStringList upper = EnglishLines();
    for (QString& l : upper) l = l.toUpper();
    return upper;
  }();
  IndexWithStopList(state, lines);
}
BENCHMARK(BM_IndexWordsCapitalsWithStopList)->Unit(benchmark::kMillisecond);

void BM_IndexWordsNoStopTest(benchmark::State& state) {
  static const QStringList lines = EnglishLines();
  qint64 words = 0;
  for (auto _ : state) {
    // An empty StopWordTest is passed, so the measure excludes the stop-word lookup.
    for (const QString& line : lines) words += tavik::IndexWords(line, {}).size();
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(state.iterations() * Utf8Bytes(lines));
}
BENCHMARK(BM_IndexWordsNoStopTest)->Unit(benchmark::kMillisecond);

void BM_TokenizeOnly(benchmark::State& state) {
  static const QStringList lines = EnglishLines();
  qint64 words = 0;
  for (auto _ : state) {
    // Tokenizing alone is the baseline: the gap to the other benchmarks is what the rest of the
    // pipeline costs.
    for (const QString& line : lines) words += tavik::Tokenize(line).size();
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(state.iterations() * Utf8Bytes(lines));
}
BENCHMARK(BM_TokenizeOnly)->Unit(benchmark::kMillisecond);

}  // namespace
