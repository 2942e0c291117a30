// Search speed on an indexed corpus: each query of bench/search_queries.txt run
// through the search command as the Search button runs it (preparation, the
// search with the result filter and the event pump, the log lines), the stores
// opened once. The setup directory comes from TAVIK_BENCH_SETUP (bench/search.sh
// makes one); MaxResults is 100 unless TAVIK_BENCH_MAX says otherwise.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <memory>

#include "app/qt_event_pump.h"
#include "common/ports.h"
#include "common/testsupport/test_support.h"
#include "indexer/convert/document_text.h"
#include "search/query_execution.h"
#include "storage/stop_words_store.h"
#include "storage/word_index.h"

namespace tavik {
namespace {

class NoPrompt final : public PromptPort {
 public:
  PromptAnswer Ask(const QString&, const QString&, PromptButtons, PromptIcon) override {
    return PromptAnswer::Ok;
  }
};

// The stores and the command, made on first use and kept for every query.
struct Searcher {
  Searcher() {
    static int argc = 1;
    static char name[] = "bench_search";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    const QString setup = qEnvironmentVariable("TAVIK_BENCH_SETUP");
    state.SetupDir = setup.endsWith(u'/') ? setup : setup + u'/';
    state.MaxResults =
        qEnvironmentVariableIsSet("TAVIK_BENCH_MAX") ? qEnvironmentVariableIntValue("TAVIK_BENCH_MAX") : 100;
    ready = !setup.isEmpty() && index.OpenWordIndexDb(state.SetupDir) &&
            stopWords.OpenStopWordsDb(state.SetupDir);
  }
  // The number of locations found.
  size_t Run(int type, const QString& text) {
    queries.clear();
    SearchRequest request = exec.CurrentRequest(text);
    request.type = type;
    exec.Search(request);
    return exec.LastQuery().Locations.size();
  }

  std::unique_ptr<QCoreApplication> app;
  SharedState state;
  NullLog log;
  QtEventPump pump;
  NoPrompt prompt;
  WordIndex index{log};
  StopWordsStore stopWords;
  std::vector<QueryRecord> queries;
  QueryExecution exec{SearchServices{state, log, pump, prompt, index,
                                     [this](const QString& w) { return stopWords.IsStopWord(w); },
                                     [](const QString& path) { return ExtractText(path); }},
                      queries};
  bool ready = false;
};

Searcher& TheSearcher() {
  static Searcher searcher;
  return searcher;
}

int TypeCode(const QString& name) {
  const QStringList names = {QStringLiteral("all"), QStringLiteral("any"), QStringLiteral("iphrase"),
                             QStringLiteral("ephrase")};
  return static_cast<int>(names.indexOf(name)) + 1;
}

// One benchmark per query line, named "<type>/<query>".
int RegisterQueries() {
  QString path = qEnvironmentVariable("TAVIK_BENCH_QUERIES");
  if (path.isEmpty()) path = test::SourceDir() + QStringLiteral("/bench/search_queries.txt");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return 0;
  QTextStream in(&file);
  int count = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith(u'#') || !line.contains(u'\t')) continue;
    const QString type = line.section(u'\t', 0, 0);
    const QString text = line.section(u'\t', 1);
    const int code = TypeCode(type);
    if (code < 1) continue;
    benchmark::RegisterBenchmark((type + u'/' + text).toStdString().c_str(), [code,
                                                                              text](benchmark::State& s) {
      Searcher& searcher = TheSearcher();
      if (!searcher.ready) {
        s.SkipWithError("TAVIK_BENCH_SETUP must name a setup directory with an indexed corpus");
        return;
      }
      size_t found = 0;
      for (auto _ : s) found = searcher.Run(code, text);
      s.counters["results"] = static_cast<double>(found);
    })->Unit(benchmark::kMillisecond);
    ++count;
  }
  return count;
}

const int kRegistered = RegisterQueries();

}  // namespace
}  // namespace tavik
