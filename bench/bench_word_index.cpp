// Word-index write and read speed: the indexer's three calls per index word
// (AddWord, GetWordId, AddWordLocation) as rows per second, once inside one long
// transaction and once committing per source as the indexer does; then reading the
// locations of one word. Words follow a skewed draw over a fixed vocabulary so that
// most AddWord calls meet a word that is already there, as in real text.
#include <benchmark/benchmark.h>

#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <random>

#include "common/ports.h"
#include "storage/word_index.h"

namespace tavik {
namespace {

constexpr int kVocabulary = 20000;
constexpr int kWordsPerSource = 1000;

QStringList WordStream(int count) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  QStringList words;
  words.reserve(count);
  for (int i = 0; i < count; ++i) {
    const int rank = static_cast<int>(kVocabulary * u(rng) * u(rng) * u(rng));
    words << QStringLiteral("word%1").arg(rank);
  }
  return words;
}

struct Store {
  Store() {
    if (!index.OpenWordIndexDb(dir.path() + QLatin1Char('/'))) std::abort();
  }
  QTemporaryDir dir;
  NullLog log;
  WordIndex index{log, QStringLiteral("bench")};
};

// A failed write would make the figures meaningless: the run stops.
void Check(bool ok) {
  if (!ok) std::abort();
}

void IndexSource(WordIndex& index, const QStringList& words, int source) {
  bool changed = false;
  const QString path = QStringLiteral("/bench/source%1.txt").arg(source);
  Check(index.AddOrUpdateSource(path, kFileTableName, QDateTime::currentDateTime(), changed));
  const qint64 sourceId = index.GetSourceId(path, kFileTableName);
  for (const QString& word : words) {
    index.AddWord(word);
    const qint64 wordId = index.GetWordId(word);
    Check(index.AddWordLocation(wordId, sourceId, 0, 0));
  }
}

void BM_WritesInOneTransaction(benchmark::State& state) {
  Store store;
  const QStringList words = WordStream(kWordsPerSource * 64);
  int source = 0;
  Check(store.index.Begin());
  for (auto _ : state) {
    const int slice = source % 64;
    IndexSource(store.index, words.mid(slice * kWordsPerSource, kWordsPerSource), source++);
  }
  Check(store.index.Commit());
  state.SetItemsProcessed(state.iterations() * kWordsPerSource);
}
BENCHMARK(BM_WritesInOneTransaction)->Unit(benchmark::kMillisecond);

void BM_WritesCommittedPerSource(benchmark::State& state) {
  Store store;
  const QStringList words = WordStream(kWordsPerSource * 64);
  int source = 0;
  for (auto _ : state) {
    const int slice = source % 64;
    Check(store.index.Begin());
    IndexSource(store.index, words.mid(slice * kWordsPerSource, kWordsPerSource), source++);
    Check(store.index.Commit());
  }
  state.SetItemsProcessed(state.iterations() * kWordsPerSource);
}
BENCHMARK(BM_WritesCommittedPerSource)->Unit(benchmark::kMillisecond);

// Reads every location of a word that occurs in state.range(0) sources.
void BM_GetWordLocations(benchmark::State& state) {
  Store store;
  const int sources = static_cast<int>(state.range(0));
  Check(store.index.Begin());
  store.index.AddWord(QStringLiteral("common"));
  const qint64 common = store.index.GetWordId(QStringLiteral("common"));
  const QStringList filler = WordStream(50);
  for (int s = 0; s < sources; ++s) {
    IndexSource(store.index, filler, s);
    Check(store.index.AddWordLocation(
        common, store.index.GetSourceId(QStringLiteral("/bench/source%1.txt").arg(s), kFileTableName), 0, 0));
  }
  Check(store.index.Commit());
  for (auto _ : state) benchmark::DoNotOptimize(store.index.GetWordLocations(common));
  state.SetItemsProcessed(state.iterations() * sources);
}
BENCHMARK(BM_GetWordLocations)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavik
