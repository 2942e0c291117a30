// The shared word index next to the local store, on loopback: the first index of
// the benchmark corpus into each, 1, 2 and 4 indexers at once over disjoint
// quarters of it (equal in files and bytes), the all-words and any-words queries
// of search_queries.txt in process and as whole tavik-cli runs, and the first
// index again with tblWordLocation split into hash partitions by WordId. Besides
// wall times it gives the CPU seconds of the indexing process and of the server,
// which say more than wall times on a machine others share.
// A throwaway server with durable commits (as a real one) is started for the run.
// Usage: shared_index_bench CORPUS_DIR QUERIES_FILE [EVERY_NTH_FOLDER]
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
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

// Every file of every `everyNth` folder two levels down the corpus, dealt into
// four quarters of equal count and nearly equal bytes (largest first, in snake
// order), each made a tree of hard links (copies where links cannot be made)
// under `scratch`. The quarters' roots, or none on failure.
QStringList Quarters(const QString& corpus, int everyNth, const QString& scratch) {
  std::vector<std::pair<qint64, QString>> files;  // size, path below the corpus
  int k = 0;
  for (const QString& top : QDir(corpus).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    for (const QString& sub : QDir(corpus + top).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (k++ % everyNth != 0) continue;
      for (QDirIterator it(corpus + top + u'/' + sub, QDir::Files, QDirIterator::Subdirectories);
           it.hasNext();) {
        const QString path = it.next();
        files.push_back({it.fileInfo().size(), path.mid(corpus.size())});
      }
    }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  QStringList roots;
  for (int q = 0; q < 4; ++q) roots << scratch + QStringLiteral("/q%1/").arg(q);
  for (size_t i = 0; i < files.size(); ++i) {
    const size_t round = i / 4, at = i % 4;
    const QString target = roots[qsizetype(round % 2 ? 3 - at : at)] + files[i].second;
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QByteArray from = QFile::encodeName(corpus + files[i].second);
    if (::link(from.constData(), QFile::encodeName(target).constData()) != 0 &&
        !QFile::copy(corpus + files[i].second, target))
      return {};
  }
  return roots;
}

// CPU seconds: this process's, and the server's (its main process, the children
// it has reaped and the children still running).
double ProcessCpu() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The fields of /proc/PID/stat after the command's closing parenthesis.
QList<QByteArray> StatFields(const QString& pid) {
  QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return {};
  const QByteArray line = stat.readAll();
  return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

double ServerCpu(qint64 serverPid) {
  const double tick = double(sysconf(_SC_CLK_TCK));
  // After ")": state ppid ... utime stime cutime cstime are the 12th-15th.
  const QString main = QString::number(serverPid);
  const QList<QByteArray> own = StatFields(main);
  if (own.size() < 15) return 0;
  double ticks = own[11].toDouble() + own[12].toDouble() + own[13].toDouble() + own[14].toDouble();
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    if (pid.isEmpty() || !pid[0].isDigit()) continue;
    const QList<QByteArray> f = StatFields(pid);
    if (f.size() >= 13 && f[1] == main.toLatin1()) ticks += f[11].toDouble() + f[12].toDouble();
  }
  return ticks / tick;
}

struct Cpu {
  double process = 0, server = 0;
};
Cpu CpuNow(qint64 serverPid) { return Cpu{ProcessCpu(), ServerCpu(serverPid)}; }
QString CpuSince(const Cpu& start, qint64 serverPid) {
  const Cpu now = CpuNow(serverPid);
  return QStringLiteral("cpu: indexer %1 s, server %2 s")
      .arg(now.process - start.process, 0, 'f', 1)
      .arg(now.server - start.server, 0, 'f', 1);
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

// Median milliseconds of a whole `tavik-cli search` run of the query (start-up,
// opening the index, the search, printing), 100 results at most.
double WholeProcessMs(const QString& cli, const QStringList& indexArguments, const QString& password,
                      const QString& type, const QString& text, int reps) {
  std::vector<double> times;
  for (int r = 0; r < reps; ++r) {
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TAVIK_INDEX"));
    if (!password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), password);
    run.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    run.start(cli, indexArguments +
                       QStringList{QStringLiteral("search"), QStringLiteral("--type"), type,
                                   QStringLiteral("--max"), QStringLiteral("100")} +
                       text.split(u' '));
    if (!run.waitForFinished(60000) || run.exitCode() != 0) return -1;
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

  QTemporaryDir scratch;
  const QStringList all = Quarters(corpus, everyNth, scratch.path());
  if (all.isEmpty()) {
    Print(QStringLiteral("shared index bench: cannot lay out the quarters in ") + scratch.path());
    return 1;
  }
  const qint64 serverPid = cluster.ServerPid();
  const int files = FileCount(all);
  Print(QStringLiteral("shared index: %1 files (every %2th folder), in quarters of %3/%4/%5/%6 files; "
                       "server on loopback (Unix socket)")
            .arg(files)
            .arg(everyNth)
            .arg(FileCount({all[0]}))
            .arg(FileCount({all[1]}))
            .arg(FileCount({all[2]}))
            .arg(FileCount({all[3]})));

  // First index, local store against server.
  Cpu cpu = CpuNow(serverPid);
  test::IndexHarness local;
  const double localSecs = IndexAll(local, all);
  const QString localCpu = CpuSince(cpu, serverPid);
  const QString serverConnection = freshServer();
  const QString serverDatabase = QStringLiteral("bench%1").arg(databases);
  cpu = CpuNow(serverPid);
  test::IndexHarness server(serverConnection);
  const double serverSecs = IndexAll(server, all);
  const QString serverCpu = CpuSince(cpu, serverPid);
  Print(QStringLiteral("first index   local %1 s   server %2 s   server/local %3 (target <= 1.5)")
            .arg(localSecs, 0, 'f', 1)
            .arg(serverSecs, 0, 'f', 1)
            .arg(serverSecs / localSecs, 0, 'f', 2));
  Print(QStringLiteral("  local  ") + localCpu);
  Print(QStringLiteral("  server ") + serverCpu);

  // Queries, in process, on the two indexes just made.
  const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/../cli/tavik-cli");
  QTemporaryDir cliSetup;  // the server run's own setup directory (no word index in it)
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
                .arg(l, 0, 'f', 3)
                .arg(s, 0, 'f', 3)
                .arg(s / std::max(l, 0.001), 0, 'f', 2));
      if (!QFileInfo::exists(cli)) continue;
      const double lp = WholeProcessMs(cli, {QStringLiteral("--setupdir"), local.state.SetupDir}, QString(),
                                       parts[0], parts[1], 5);
      const double sp =
          WholeProcessMs(cli,
                         {QStringLiteral("--setupdir"), cliSetup.path(), QStringLiteral("--index"),
                          cluster.Address(test::PgRole::Owner, serverDatabase)},
                         cluster.Password(test::PgRole::Owner), parts[0], parts[1], 5);
      Print(QStringLiteral("  whole tavik-cli run   local %1 ms   server %2 ms   server/local %3")
                .arg(lp, 0, 'f', 1)
                .arg(sp, 0, 'f', 1)
                .arg(sp / std::max(lp, 0.001), 0, 'f', 2));
    }
  }

  // Concurrent indexers over disjoint quarters, each on a fresh index.
  double one = 0;
  for (int writers : {1, 2, 4}) {
    const QString connection = freshServer();
    std::vector<std::unique_ptr<test::IndexHarness>> harnesses;
    for (int i = 0; i < writers; ++i) harnesses.push_back(std::make_unique<test::IndexHarness>(connection));
    int done = 0;
    for (int i = 0; i < writers; ++i) done += FileCount({all[i]});
    cpu = CpuNow(serverPid);
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i)
      threads.emplace_back([&harnesses, &all, i] { IndexAll(*harnesses[size_t(i)], {all[i]}); });
    for (std::thread& t : threads) t.join();
    const double secs = clock.elapsed() / 1000.0;
    const double rate = done / secs;
    if (writers == 1) one = rate;
    Print(QStringLiteral("%1 indexer(s) %2 files in %3 s: %4 files/s, x%5 of one (target for 2: >= 1.6); %6")
              .arg(writers)
              .arg(done)
              .arg(secs, 0, 'f', 1)
              .arg(rate, 0, 'f', 1)
              .arg(rate / one, 0, 'f', 2)
              .arg(CpuSince(cpu, serverPid)));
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
