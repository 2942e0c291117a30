// The shared word index next to the local store, on loopback: the first index of
// the benchmark corpus into each, 1, 2 and 4 indexers at once over disjoint
// quarters of it, the all-words and any-words queries of search_queries.txt, and
// the first index again with tblWordLocation split into hash partitions by WordId.
// A throwaway server with durable commits (as a real one) is started for the run.
// Usage: shared_index_bench CORPUS_DIR QUERIES_FILE [EVERY_NTH_FOLDER]
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <thread>

#include "indexer/testsupport/index_harness.h"
#include "search/boolean_search.h"
#include "storage/testsupport/pg_cluster.h"
#include "text/word_extraction.h"

using namespace tavik;

namespace {

void Print(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

int FileCount(const QStringList& dirs) {
  int n = 0;
  for (const QString& dir : dirs)
    for (QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next()) ++n;
  return n;
}

// The corpus's folders two levels down, dealt into four groups of about equal files.
std::vector<QStringList> Quarters(const QString& corpus, int everyNth) {
  std::vector<std::pair<int, QString>> folders;
  int k = 0;
  for (const QString& top : QDir(corpus).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    for (const QString& sub : QDir(corpus + top).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (k++ % everyNth != 0) continue;
      const QString path = corpus + top + u'/' + sub + u'/';
      folders.push_back({FileCount({path}), path});
    }
  std::sort(folders.rbegin(), folders.rend());
  std::vector<QStringList> quarters(4);
  std::vector<int> sizes(4, 0);
  for (const auto& [n, path] : folders) {
    const auto least = std::min_element(sizes.begin(), sizes.end()) - sizes.begin();
    quarters[size_t(least)] << path;
    sizes[size_t(least)] += n;
  }
  return quarters;
}

double IndexAll(test::IndexHarness& h, const QStringList& dirs) {
  QElapsedTimer clock;
  clock.start();
  for (const QString& dir : dirs) h.Create(dir);
  return clock.elapsed() / 1000.0;
}

// Median milliseconds of one query kind over repetitions.
double QueryMs(WordIndex& index, int kind, const QString& text, int reps) {
  SharedState state;
  state.MaxResults = 100;
  NullLog log;
  test::CountingPump pump;
  std::vector<double> times;
  for (int r = 0; r < reps; ++r) {
    state.SearchBusy = true;
    BooleanSearch search(index, nullptr, state, log, pump);
    QueryRecord q;
    for (const QString& w : IndexableWords(text, [](const QString&) { return false; }))
      q.Words.push_back(QueryWord{w, {}});
    QElapsedTimer clock;
    clock.start();
    if (kind == 1)
      search.AllWordsSearch(q, true);
    else
      search.AnyWordsSearch(q);
    times.push_back(clock.nsecsElapsed() / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    Print(QStringLiteral("usage: shared_index_bench CORPUS_DIR QUERIES_FILE [EVERY_NTH_FOLDER]"));
    return 2;
  }
  QString corpus = QString::fromLocal8Bit(argv[1]);
  if (!corpus.endsWith(u'/')) corpus += u'/';
  const int everyNth = argc > 3 ? std::max(1, atoi(argv[3])) : 1;
  Result<std::unique_ptr<test::PgCluster>> started = test::PgCluster::Start(/*durable=*/true);
  if (!started) {
    Print(QStringLiteral("shared index bench: no server: ") + started.status().message());
    return 1;
  }
  test::PgCluster& cluster = **started;
  int databases = 0;
  auto freshServer = [&]() {
    const QString name = QStringLiteral("bench%1").arg(++databases);
    if (Status s = cluster.CreateDatabase(name); !s.ok()) Print(s.message());
    return cluster.ConnectionString(test::PgRole::Owner, name);
  };

  const std::vector<QStringList> quarters = Quarters(corpus, everyNth);
  QStringList all;
  for (const QStringList& q : quarters) all << q;
  const int files = FileCount(all);
  Print(QStringLiteral("shared index: %1 files in %2 folders, server on loopback (Unix socket)")
            .arg(files)
            .arg(all.size()));

  // First index, local store against server.
  test::IndexHarness local;
  const double localSecs = IndexAll(local, all);
  test::IndexHarness server(freshServer());
  const double serverSecs = IndexAll(server, all);
  Print(QStringLiteral("first index   local %1 s   server %2 s   server/local %3 (target <= 1.5)")
            .arg(localSecs, 0, 'f', 1)
            .arg(serverSecs, 0, 'f', 1)
            .arg(serverSecs / localSecs, 0, 'f', 2));

  // Queries, in process, on the two indexes just made.
  QFile queries(QString::fromLocal8Bit(argv[2]));
  if (queries.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QTextStream in(&queries);
    while (!in.atEnd()) {
      const QStringList parts = in.readLine().split(u'\t');
      if (parts.size() != 2 || parts[0].startsWith(u'#')) continue;
      const int kind = parts[0] == QLatin1String("all") ? 1 : parts[0] == QLatin1String("any") ? 2 : 0;
      if (kind == 0) continue;
      const double l = QueryMs(local.wordIndex, kind, parts[1], 15);
      const double s = QueryMs(server.wordIndex, kind, parts[1], 15);
      Print(QStringLiteral("query %1 %2   local %3 ms   server %4 ms   server/local %5 (target <= 2)")
                .arg(parts[0], -3)
                .arg(parts[1], -24)
                .arg(l, 0, 'f', 2)
                .arg(s, 0, 'f', 2)
                .arg(s / std::max(l, 0.001), 0, 'f', 2));
    }
  }

  // Concurrent indexers over disjoint quarters, each on a fresh index.
  double one = 0;
  for (int writers : {1, 2, 4}) {
    const QString connection = freshServer();
    std::vector<std::unique_ptr<test::IndexHarness>> harnesses;
    for (int i = 0; i < writers; ++i) harnesses.push_back(std::make_unique<test::IndexHarness>(connection));
    int done = 0;
    for (int i = 0; i < writers; ++i) done += FileCount(quarters[size_t(i)]);
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i)
      threads.emplace_back(
          [&harnesses, &quarters, i] { IndexAll(*harnesses[size_t(i)], quarters[size_t(i)]); });
    for (std::thread& t : threads) t.join();
    const double secs = clock.elapsed() / 1000.0;
    const double rate = done / secs;
    if (writers == 1) one = rate;
    Print(QStringLiteral("%1 indexer(s) %2 files in %3 s: %4 files/s, x%5 of one (target for 2: >= 1.6)")
              .arg(writers)
              .arg(done)
              .arg(secs, 0, 'f', 1)
              .arg(rate, 0, 'f', 1)
              .arg(rate / one, 0, 'f', 2));
  }

  // The first index again into a location table split by WordId.
  const QString partitioned = freshServer();
  const QString name = QStringLiteral("bench%1").arg(databases);
  Status made = cluster.AdminExecute(
      name,
      QStringLiteral(
          "CREATE TABLE tblWordLocation (Id bigint GENERATED BY DEFAULT AS IDENTITY NOT NULL, WordId bigint "
          "NOT NULL, SourceId bigint NOT NULL, FieldId integer NOT NULL, RecordId integer NOT NULL, "
          "CONSTRAINT WordLocationIndex PRIMARY KEY (WordId, SourceId, FieldId, RecordId)) "
          "PARTITION BY HASH (WordId);"
          "CREATE TABLE tblWordLocation_0 PARTITION OF tblWordLocation FOR VALUES WITH (MODULUS 4, REMAINDER "
          "0);"
          "CREATE TABLE tblWordLocation_1 PARTITION OF tblWordLocation FOR VALUES WITH (MODULUS 4, REMAINDER "
          "1);"
          "CREATE TABLE tblWordLocation_2 PARTITION OF tblWordLocation FOR VALUES WITH (MODULUS 4, REMAINDER "
          "2);"
          "CREATE TABLE tblWordLocation_3 PARTITION OF tblWordLocation FOR VALUES WITH (MODULUS 4, REMAINDER "
          "3);"
          "CREATE INDEX SourceIdIndex ON tblWordLocation (SourceId);"
          "ALTER TABLE tblWordLocation OWNER TO tavik_owner;"
          "ALTER TABLE tblWordLocation_0 OWNER TO tavik_owner; ALTER TABLE tblWordLocation_1 OWNER TO "
          "tavik_owner;"
          "ALTER TABLE tblWordLocation_2 OWNER TO tavik_owner; ALTER TABLE tblWordLocation_3 OWNER TO "
          "tavik_owner;"));
  if (!made.ok()) {
    Print(QStringLiteral("partitioned: ") + made.message());
    return 0;
  }
  test::IndexHarness split(partitioned);
  const double splitSecs = IndexAll(split, all);
  Print(QStringLiteral("partitioned first index %1 s   plain %2 s   partitioned/plain %3")
            .arg(splitSecs, 0, 'f', 1)
            .arg(serverSecs, 0, 'f', 1)
            .arg(splitSecs / serverSecs, 0, 'f', 2));
  QString queryLine;
  for (const char* q : {"kernel memory", "device driver"}) {
    queryLine += QStringLiteral("  all %1: plain %2 ms, partitioned %3 ms")
                     .arg(QLatin1String(q))
                     .arg(QueryMs(server.wordIndex, 1, QLatin1String(q), 15), 0, 'f', 2)
                     .arg(QueryMs(split.wordIndex, 1, QLatin1String(q), 15), 0, 'f', 2);
  }
  Print(QStringLiteral("partitioned queries:") + queryLine);
  return 0;
}
