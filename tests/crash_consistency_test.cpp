// tavik-cli index killed with SIGKILL at moments drawn from fixed seeds, over a
// generated corpus: after every kill both stores pass the engine's integrity check
// and no source counts as indexed without its locations; the next uninterrupted run
// ends with exactly the words, sources and locations of a run never interrupted.
// The same holds while a re-index replaces the locations of changed files.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

#include "common/testsupport/test_support.h"
#include "tests/e2e_support.h"

namespace tavik::e2e {
namespace {

constexpr int kFiles = 300;
constexpr unsigned kCorpusSeed = 7;
constexpr unsigned kKillSeeds[] = {1, 2, 3, 4};
constexpr int kKillsPerPhase = 3;

// A moment between 30 % and 95 % of a run that takes runMs undisturbed: the
// start-up before it is the same in every run, while the rows of a batch are
// written, committed and checkpointed at the end.
int KillDelay(std::mt19937& random, qint64 runMs) {
  return int(runMs * 3 / 10 + qint64(random() % std::uint32_t(runMs * 65 / 100 + 1)));
}

class CrashConsistencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    m_tree = m_root.filePath(QStringLiteral("corpus"));
    WriteCorpus(m_tree, kFiles, kCorpusSeed);
  }

  QString NewSetupDir(const QString& name) {
    const QString dir = m_root.filePath(name) + u'/';
    QDir().mkpath(dir);
    return dir;
  }

  // Indexes to the end and returns how long it took (ms).
  qint64 IndexFully(const QString& setup) {
    QElapsedTimer timer;
    timer.start();
    const CliResult r = RunCli(IndexArgs(setup, m_tree));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.crashed || r.timedOut);
    return timer.elapsed();
  }

  // Starts an index run and kills it after delayMs; checks the stores it leaves.
  void IndexAndKill(const QString& setup, int delayMs, const char* phase) {
    std::unique_ptr<QProcess> process = StartCli(IndexArgs(setup, m_tree));
    const bool finished = process->waitForFinished(delayMs);
    if (!finished) process->kill();  // SIGKILL
    process->waitForFinished();
    SCOPED_TRACE(std::string(phase) + ", killed after " + std::to_string(delayMs) + " ms");
    EXPECT_EQ(CheckStores(setup), QStringLiteral("WordIndex.mdb: ok; Personal.mdb: ok"));
    EXPECT_EQ(UpToDateWithoutLocations(setup), QStringList());
    const IndexDump left = DumpWordIndex(setup);
    std::printf("  %s: kill at %d ms%s: %lld sources, %lld locations left\n", phase, delayMs,
                finished ? " (had finished)" : "", static_cast<long long>(left.sources.size()),
                static_cast<long long>(left.locations.size()));
  }

  // Rewrites every fifth file with other words and a modification time ahead of
  // any indexing moment, so the next run replaces their locations.
  void ChangeCorpus() {
    std::mt19937 random(99);
    int n = 0;
    for (const QString& sub : QDir(m_tree).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QDir dir(m_tree + u'/' + sub);
      for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (n++ % 5 != 0) continue;
        const QString path = dir.filePath(name);
        test::WriteFile(
            path, QStringLiteral("changedword%1 zukaling Thorvex replaced\n").arg(random() % 50).toUtf8());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime);
      }
    }
  }

  QTemporaryDir m_root;
  QString m_tree;
};

TEST_F(CrashConsistencyTest, KilledRunsEndLikeAnUninterruptedOne) {
  // The reference: one run never interrupted, before and after the change. Other
  // work on the machine stretches some runs: the kills are timed by the quickest.
  const QString reference = NewSetupDir(QStringLiteral("reference"));
  qint64 fullMs = IndexFully(reference);
  for (int i = 0; i < 2; ++i)
    fullMs = std::min(fullMs, IndexFully(NewSetupDir(QStringLiteral("timing%1").arg(i))));
  const IndexDump before = DumpWordIndex(reference);
  ASSERT_EQ(before.sources.size(), kFiles);
  ASSERT_GT(before.locations.size(), 10 * kFiles);

  // Each seed gets its own setup directory whose stores exist before the first
  // kill (a kill while they are being made is the case below).
  const QString empty = m_root.filePath(QStringLiteral("empty"));
  QDir().mkpath(empty);
  std::vector<QString> setups;
  for (unsigned seed : kKillSeeds) {
    setups.push_back(NewSetupDir(QStringLiteral("seed%1").arg(seed)));
    ASSERT_EQ(RunCli(IndexArgs(setups.back(), empty)).exitCode, 0);
  }

  std::printf("uninterrupted index: %lld ms\n", static_cast<long long>(fullMs));
  for (size_t i = 0; i < setups.size(); ++i) {
    std::mt19937 random(kKillSeeds[i]);
    std::printf("seed %u\n", kKillSeeds[i]);
    for (int k = 0; k < kKillsPerPhase; ++k)
      IndexAndKill(setups[i], KillDelay(random, fullMs), "first index");
    IndexFully(setups[i]);
    EXPECT_EQ(FirstDifference(DumpWordIndex(setups[i]), before), QString()) << "seed " << kKillSeeds[i];
  }

  ChangeCorpus();
  const qint64 changeMs = IndexFully(reference);
  const IndexDump after = DumpWordIndex(reference);
  ASSERT_NE(after, before);
  for (size_t i = 0; i < setups.size(); ++i) {
    std::mt19937 random(kKillSeeds[i] + 1000);
    std::printf("seed %u, re-index of changed files\n", kKillSeeds[i]);
    for (int k = 0; k < kKillsPerPhase; ++k) IndexAndKill(setups[i], KillDelay(random, changeMs), "re-index");
    IndexFully(setups[i]);
    EXPECT_EQ(FirstDifference(DumpWordIndex(setups[i]), after), QString()) << "seed " << kKillSeeds[i];
  }
}

// A kill while the stores are being made leaves at most a partial file beside
// the store (the store takes its name only when it is complete), or, from older
// versions, an empty store file: the next run makes the stores again.
TEST_F(CrashConsistencyTest, KilledWhileTheStoresAreMadeTheNextRunMakesThemAgain) {
  const QString reference = NewSetupDir(QStringLiteral("reference"));
  IndexFully(reference);
  for (const char* leftOver : {"WordIndex.mdb", "Personal.mdb", "WordIndex.mdb.part", "Personal.mdb.part"}) {
    SCOPED_TRACE(leftOver);
    const QString setup = NewSetupDir(QLatin1String(leftOver) + QStringLiteral(".left"));
    const bool partial = QLatin1String(leftOver).endsWith(QLatin1String(".part"));
    test::WriteFile(setup + QLatin1String(leftOver), QByteArray(partial ? 4096 : 0, 'x'));
    const CliResult r = RunCli(IndexArgs(setup, m_tree));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(CheckStores(setup), QStringLiteral("WordIndex.mdb: ok; Personal.mdb: ok"));
    EXPECT_EQ(FirstDifference(DumpWordIndex(setup), DumpWordIndex(reference)), QString());
  }
}

}  // namespace
}  // namespace tavik::e2e
