// The indexer's word step: turning chunks of text into the words new to their
// document, with the plain pipeline and a set per document, and with the
// remembered pipeline (Vocabulary) that index creation uses. Text is drawn from a
// skewed vocabulary with punctuation attached, as running text has it.
#include <benchmark/benchmark.h>

#include <QSet>
#include <QStringList>
#include <random>

#include "indexer/text_chunks.h"

namespace tavik {
namespace {

QStringList Chunks() {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const char* const endings[] = {"", "", "", "s", "ing", ",", ".", "ed"};
  QStringList chunks;
  for (int c = 0; c < 2000; ++c) {
    QString chunk;
    for (int w = 0; w < 60; ++w) {
      const int rank = static_cast<int>(30000 * u(rng) * u(rng) * u(rng));
      chunk += u' ' + QStringLiteral("word%1").arg(rank, 0, 36) + QLatin1String(endings[rng() % 8]);
    }
    chunks << chunk;
  }
  return chunks;
}

const StopWordTest kStop = [](const QString& w) { return w.size() == 3 && w.startsWith(u'w'); };

void BM_PipelineWithSetPerDocument(benchmark::State& state) {
  const QStringList chunks = Chunks();
  for (auto _ : state) {
    for (int d = 0; d < chunks.size(); d += 20) {
      QSet<QString> seen;
      for (int c = d; c < d + 20; ++c)
        for (const QString& w : IndexWords(chunks[c], kStop)) seen.insert(w);
      benchmark::DoNotOptimize(seen.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * chunks.size() * 60);
}
BENCHMARK(BM_PipelineWithSetPerDocument)->Unit(benchmark::kMillisecond);

void BM_VocabularyPerDocument(benchmark::State& state) {
  const QStringList chunks = Chunks();
  Vocabulary vocabulary(kStop);
  for (auto _ : state) {
    for (int d = 0; d < chunks.size(); d += 20) {
      NewWordFilter filter(vocabulary);
      QStringList words;
      std::vector<int> keys;
      for (int c = d; c < d + 20; ++c) filter.Take(chunks[c], words, keys);
      benchmark::DoNotOptimize(words.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * chunks.size() * 60);
}
BENCHMARK(BM_VocabularyPerDocument)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavik
