// A setup directory that others use, that cannot be written or fills up, or whose
// stores were made with another password: tavik-cli says so in one line on standard
// error, exits with status 1, and leaves the stores as they were. The read-only and
// full cases mount a small tmpfs of their own and are skipped where mounting is not
// permitted.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "app/setup_dir_lock.h"
#include "common/testsupport/test_support.h"
#include "tests/e2e_support.h"

namespace tavik::e2e {
namespace {

const QString kStoresOk = QStringLiteral("WordIndex.mdb: ok; Personal.mdb: ok");

// The bytes of the two encrypted stores, to show they were left alone.
QByteArray StoreBytes(const QString& setup) {
  return test::ReadFile(setup + QStringLiteral("WordIndex.mdb")) +
         test::ReadFile(setup + QStringLiteral("Personal.mdb"));
}

class SetupDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    m_tree = Dir(QStringLiteral("tree"));
  }
  void TearDown() override {
    for (const QString& dir : m_mounts) ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH);
  }
  QString Dir(const QString& name) { return MakeDir(m_root, name); }
  // A tmpfs mounted at a new directory, as `mount -t tmpfs -o OPTIONS` would; ""
  // with the reason in m_mountRefused when this process may not mount.
  QString MountTmpfs(const QString& name, const char* options) {
    const QString dir = Dir(name);
    if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options) != 0) {
      m_mountRefused = QStringLiteral("mounting a tmpfs is not permitted here: ") +
                       QString::fromLocal8Bit(std::strerror(errno));
      return QString();
    }
    m_mounts << dir;
    return dir;
  }
  bool Remount(const QString& dir, unsigned long flags, const char* options) {
    return ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", MS_REMOUNT | flags, options) == 0;
  }
  CliResult Cli(const QString& setup, const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    return RunCli(QStringList{QStringLiteral("--setupdir"), setup} + args, 60'000, env);
  }

  QTemporaryDir m_root;
  QString m_tree, m_mountRefused;
  QStringList m_mounts;
};

TEST_F(SetupDirTest, ASecondTavikIsTurnedAwayAndTheFirstGoesOn) {
  WriteCorpus(m_tree, 2000, 11);
  const QString setup = Dir(QStringLiteral("setup"));
  // A complete setup directory, so that any warning of the first run is one it met.
  ASSERT_TRUE(QFile::copy(test::BinaryDir() + QStringLiteral("/data/StopWords.mdb"),
                          setup + QStringLiteral("StopWords.mdb")));
  std::unique_ptr<QProcess> first = StartCli(IndexArgs(setup, m_tree));
  // Wait until the first holds the setup directory.
  SetupDirLock probe;
  QElapsedTimer waited;
  waited.start();
  while (probe.Acquire(setup).ok() && waited.elapsed() < 20'000) {
    probe.Release();
    QThread::msleep(5);
  }
  ASSERT_FALSE(probe.IsHeld()) << "the first run never took the setup directory";
  ASSERT_EQ(first->state(), QProcess::Running) << "the corpus is too small to catch the first run at work";

  const QString refused =
      QStringLiteral("tavik-cli: Another Tavik is using the setup directory ") + setup + ".\n";
  for (const QStringList& args :
       {IndexArgs(setup, m_tree),
        QStringList{QStringLiteral("--setupdir"), setup, QStringLiteral("search"), QStringLiteral("x")}}) {
    SCOPED_TRACE(args.join(u' ').toStdString());
    const CliResult second = RunCli(args);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.err, refused);
    EXPECT_EQ(second.out, QString());
  }

  const CliResult done = Finish(*first);
  EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
  EXPECT_FALSE(done.out.contains(QStringLiteral("ERROR"))) << done.out.toStdString();
  EXPECT_FALSE(done.out.contains(QStringLiteral("WARNING"))) << done.out.toStdString();
  EXPECT_EQ(DumpWordIndex(setup).sources.size(), 2000);
  EXPECT_EQ(UpToDateWithoutLocations(setup), QStringList());
  EXPECT_EQ(CheckStores(setup), kStoresOk);
  // The lock goes with its holder.
  EXPECT_EQ(RunCli(IndexArgs(setup, m_tree)).exitCode, 0);
}

TEST_F(SetupDirTest, AWrongStorePasswordOpensNothingAndChangesNothing) {
  WriteCorpus(m_tree, 30, 12);
  const QString setup = Dir(QStringLiteral("setup"));
  ASSERT_EQ(RunCli(IndexArgs(setup, m_tree)).exitCode, 0);
  ASSERT_EQ(Cli(setup, {QStringLiteral("search"), QStringLiteral("--save"), QStringLiteral("--type"),
                        QStringLiteral("any"), DumpWordIndex(setup).words.first()})
                .exitCode,
            0);
  const QByteArray before = StoreBytes(setup);
  QProcessEnvironment wrong = QProcessEnvironment::systemEnvironment();
  wrong.insert(QStringLiteral("TAVIK_STORE_PASSWORD"), QStringLiteral("not the password"));
  const QStringList commands[] = {
      {QStringLiteral("index"), m_tree},
      {QStringLiteral("search"), QStringLiteral("anything")},
      {QStringLiteral("search"), QStringLiteral("--save"), QStringLiteral("anything")},
      {QStringLiteral("queries")},
  };
  for (const QStringList& args : commands) {
    SCOPED_TRACE(args.join(u' ').toStdString());
    const CliResult r = Cli(setup, args, wrong);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("tavik-cli: cannot open the word index in ") + setup + ": "))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith(QStringLiteral("(is TAVIK_STORE_PASSWORD the password of this store?)\n")))
        << r.err.toStdString();
  }
  EXPECT_EQ(StoreBytes(setup), before);
  EXPECT_EQ(CheckStores(setup), kStoresOk);
  const CliResult saved = Cli(setup, {QStringLiteral("queries")});
  EXPECT_EQ(saved.exitCode, 0);
  EXPECT_TRUE(saved.out.startsWith(QStringLiteral("Any("))) << saved.out.toStdString();
}

TEST_F(SetupDirTest, AReadOnlySetupDirectoryIsReportedAndLeftAsItWas) {
  const QString setup = MountTmpfs(QStringLiteral("ro"), "size=16m");
  if (setup.isEmpty()) GTEST_SKIP() << m_mountRefused.toStdString();
  WriteCorpus(m_tree, 30, 13);
  ASSERT_EQ(RunCli(IndexArgs(setup, m_tree)).exitCode, 0);
  const QByteArray before = StoreBytes(setup);
  ASSERT_TRUE(Remount(setup, MS_RDONLY, nullptr)) << std::strerror(errno);
  for (const QStringList& args : {QStringList{QStringLiteral("index"), m_tree},
                                  QStringList{QStringLiteral("search"), QStringLiteral("anything")}}) {
    SCOPED_TRACE(args.join(u' ').toStdString());
    const CliResult r = Cli(setup, args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("tavik-cli: cannot open the word index in ") + setup + ": "))
        << r.err.toStdString();
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
  }
  EXPECT_EQ(StoreBytes(setup), before);

  // Nothing can be made in an empty read-only directory either.
  const QString empty = MountTmpfs(QStringLiteral("ro-empty"), "size=1m");
  ASSERT_FALSE(empty.isEmpty());
  ASSERT_TRUE(Remount(empty, MS_RDONLY, nullptr));
  const CliResult r = Cli(empty, {QStringLiteral("index"), m_tree});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.startsWith(QStringLiteral("tavik-cli: cannot open the word index in ") + empty + ": "))
      << r.err.toStdString();
  EXPECT_EQ(QDir(empty).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(SetupDirTest, AFullFileSystemFailsTheRunAndLosesNothing) {
  // The index of this corpus takes about 2.7 MB.
  const QString setup = MountTmpfs(QStringLiteral("full"), "size=1m");
  if (setup.isEmpty()) GTEST_SKIP() << m_mountRefused.toStdString();
  WriteCorpus(m_tree, 300, 14);
  const QString reference = Dir(QStringLiteral("reference"));
  ASSERT_EQ(RunCli(IndexArgs(reference, m_tree)).exitCode, 0);

  const CliResult full = RunCli(IndexArgs(setup, m_tree));
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_TRUE(full.err.startsWith(QStringLiteral(
      "tavik-cli: index: the word index could not be written completely: database or disk is full")))
      << full.err.toStdString();
  EXPECT_TRUE(full.out.contains(
      QStringLiteral("ERROR: the word index could not be written: database or disk is full")))
      << "the index log (all the window shows) says it too";
  EXPECT_EQ(CheckStores(setup), kStoresOk);
  EXPECT_EQ(UpToDateWithoutLocations(setup), QStringList());

  // With room again, the next run ends as if nothing had happened.
  ASSERT_TRUE(Remount(setup, 0, "size=64m")) << std::strerror(errno);
  const CliResult again = RunCli(IndexArgs(setup, m_tree));
  EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
  EXPECT_EQ(FirstDifference(DumpWordIndex(setup), DumpWordIndex(reference)), QString());

  // Too small even for the stores: said, and made whole once there is room.
  const QString tiny = MountTmpfs(QStringLiteral("tiny"), "size=48k");
  ASSERT_FALSE(tiny.isEmpty());
  const CliResult cramped = RunCli(IndexArgs(tiny, m_tree));
  EXPECT_EQ(cramped.exitCode, 1);
  EXPECT_TRUE(cramped.err.startsWith(QStringLiteral("tavik-cli: "))) << cramped.err.toStdString();
  std::printf("store creation on a full file system: %s", cramped.err.toUtf8().constData());
  ASSERT_TRUE(Remount(tiny, 0, "size=64m"));
  EXPECT_EQ(RunCli(IndexArgs(tiny, m_tree)).exitCode, 0);
  EXPECT_EQ(CheckStores(tiny), kStoresOk);
  EXPECT_EQ(FirstDifference(DumpWordIndex(tiny), DumpWordIndex(reference)), QString());
}

}  // namespace
}  // namespace tavik::e2e
