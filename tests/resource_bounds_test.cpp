// Bounds on what one file or one tree may cost: a helper converter that crashes or
// hangs is passed over (a hanging one and the processes it started are killed
// after the tool time bound, 30 s) while the files around it are indexed; and the
// peak memory of index creation over 10,000 and 100,000 tiny files, whose growth
// per file must stay small (both trees are made and indexed twice in about 15 s).
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "common/testsupport/test_support.h"
#include "tests/e2e_support.h"

namespace tavik::e2e {
namespace {

// The head of a Word 97-2003 file, so the .doc goes to the helper programs.
const QByteArray kCompoundFile = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(4096, '\0');

class ResourceBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    m_setup = Dir(QStringLiteral("setup"));
    m_tree = Dir(QStringLiteral("tree"));
    m_tools = Dir(QStringLiteral("tools"));
  }
  QString Dir(const QString& name) { return MakeDir(m_root, name); }
  // A stand-in for a helper program, found on PATH before anything else.
  void FakeTool(const QString& name, const QByteArray& script) {
    test::WriteFile(m_tools + name, "#!/bin/sh\n" + script + "\n");
    QFile::setPermissions(m_tools + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Only the fake helpers are found: no office suite, no real converter.
  QProcessEnvironment FakeToolsOnly() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), m_tools);
    return env;
  }
  QStringList Found(const QString& word) {
    const CliResult r = RunCli({QStringLiteral("--setupdir"), m_setup, QStringLiteral("search"), word});
    return r.out.split(u'\n', Qt::SkipEmptyParts);
  }

  QTemporaryDir m_root;
  QString m_setup, m_tree, m_tools;
};

TEST_F(ResourceBoundsTest, ACrashingConverterIsPassedOver) {
  FakeTool(QStringLiteral("antiword"), "kill -SEGV $$");
  FakeTool(QStringLiteral("catdoc"), "echo 'catdoc: cannot read' >&2; exit 3");
  test::WriteFile(m_tree + QStringLiteral("legacy.doc"), kCompoundFile);
  test::WriteFile(m_tree + QStringLiteral("after.txt"), "afterword\n");
  const CliResult r = RunCli(IndexArgs(m_setup, m_tree), 60'000, FakeToolsOnly());
  EXPECT_FALSE(r.timedOut || r.crashed);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, QString());  // the helpers' complaints are not passed on
  EXPECT_EQ(Found(QStringLiteral("afterword")).size(), 1);
  EXPECT_EQ(UpToDateWithoutLocations(m_setup), QStringList());
  EXPECT_EQ(CheckStores(m_setup), QStringLiteral("WordIndex.mdb: ok; Personal.mdb: ok"));
}

// The helper is given the full 30 s before it is killed, with what it started.
TEST_F(ResourceBoundsTest, AHangingConverterIsKilledWithWhatItStarted) {
  // The sleeps are told apart from every other process by their odd lengths.
  FakeTool(QStringLiteral("antiword"), "/bin/sleep 4321.5 &\nexec /bin/sleep 4321.25");
  test::WriteFile(m_tree + QStringLiteral("legacy.doc"), kCompoundFile);
  test::WriteFile(m_tree + QStringLiteral("after.txt"), "afterword\n");
  QElapsedTimer timer;
  timer.start();
  const CliResult r = RunCli(IndexArgs(m_setup, m_tree), 120'000, FakeToolsOnly());
  std::printf("index with a hanging converter: %lld ms\n", static_cast<long long>(timer.elapsed()));
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Found(QStringLiteral("afterword")).size(), 1);
  EXPECT_EQ(UpToDateWithoutLocations(m_setup), QStringList());
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
      EXPECT_FALSE(cmdline.readAll().contains("4321.")) << "left running: " << pid.toStdString();
    }
  }
}

// Peak resident memory (KiB) and wall time of one index run, by /usr/bin/time.
std::pair<long, double> MeasuredIndexRun(const QString& setup, const QString& tree) {
  QProcess time;
  time.start(
      QStringLiteral("/usr/bin/time"),
      QStringList{QStringLiteral("-f"), QStringLiteral("@@ %M %e"), CliPath()} + IndexArgs(setup, tree));
  time.waitForFinished(600'000);
  const QString err = QString::fromUtf8(time.readAllStandardError());
  const QString line = err.mid(err.lastIndexOf(QStringLiteral("@@ ")) + 3).trimmed();
  return {line.section(u' ', 0, 0).toLong(), line.section(u' ', 1, 1).toDouble()};
}

TEST_F(ResourceBoundsTest, PeakMemoryOverTenAndAHundredThousandFiles) {
  if (!QFile::exists(QStringLiteral("/usr/bin/time"))) GTEST_SKIP() << "/usr/bin/time is not installed";
  QElapsedTimer made;
  made.start();
  const char* const words[] = {"bakoli", "tesuna",   "vurimo", "pezagu",
                               "fidoxe", "nyquathi", "reldun", "kosute"};
  long peak[2] = {};
  const int counts[2] = {10'000, 100'000};
  for (int run = 0; run < 2; ++run) {
    const QString tree = Dir(QStringLiteral("tree%1").arg(counts[run]));
    for (int i = 0; i < counts[run]; ++i) {
      if (i % 1000 == 0) QDir().mkpath(tree + QStringLiteral("d%1").arg(i / 1000));
      const QByteArray text = QByteArray(words[i % 8]) + ' ' + words[(i / 8) % 8] + " file" +
                              QByteArray::number(i % 5000) + "x\n";
      test::WriteFile(tree + QStringLiteral("d%1/f%2.txt").arg(i / 1000).arg(i), text);
    }
    const QString setup = Dir(QStringLiteral("setup%1").arg(counts[run]));
    const auto [first, firstSeconds] = MeasuredIndexRun(setup, tree);
    const auto [again, againSeconds] = MeasuredIndexRun(setup, tree);
    peak[run] = first;
    std::printf("%d files: first index %ld KiB peak, %.2f s; unchanged re-index %ld KiB peak, %.2f s\n",
                counts[run], first, firstSeconds, again, againSeconds);
    EXPECT_EQ(DumpWordIndex(setup).sources.size(), counts[run]);
  }
  std::printf("trees made and indexed in %lld s\n", static_cast<long long>(made.elapsed() / 1000));
  // What grows with the files is their source list and the batch of rows waiting
  // for its commit (bounded by the batch size): well under 2 KiB a file.
  EXPECT_LT(peak[1] - peak[0], 2 * (counts[1] - counts[0]));
}

}  // namespace
}  // namespace tavik::e2e
