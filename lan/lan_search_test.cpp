// LAN discovery and walk: resource texts turned into paths, the walk over a
// mixed list, the library's failure, the "Search LAN" box, and the mounted-share
// library end to end over a mount table written by the test.
#include "lan/lan_search.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "common/paths.h"
#include "common/testsupport/test_support.h"

namespace tavik {
namespace {

using test::CountingPump;
using test::RecordingLog;

// Answers from a fixed list of texts; can fail on demand.
class ScriptedLibrary final : public NetworkResourceLibrary {
 public:
  Result<int> FindResources() override {
    ++finds;
    if (failFind) return Status::Error(ErrorKind::IoError, QStringLiteral("enumeration failed"));
    return static_cast<int>(texts.size());
  }
  Result<QString> GetResource(int index) override {
    fetched << index;
    if (index == failAt) return Status::Error(ErrorKind::IoError, QStringLiteral("fetch failed"));
    return texts.value(index);
  }
  void FreeResources() override { ++frees; }

  QStringList texts;
  bool failFind = false;
  int failAt = -1;
  QList<int> fetched;
  int finds = 0;
  int frees = 0;
};

struct Fixture {
  SharedState state;
  ScriptedLibrary library;
  RecordingLog log;
  CountingPump pump;
  LanSearch lan{state, library, log, pump};
  QStringList walked;
  DirectoryWalk walk = [this](const QString& dir) { walked << dir; };
};

TEST(LanResourcePath, CleansEachResourceText) {
  struct Case {
    QString text, path;
  } cases[] = {
      {QStringLiteral("\\\\SERVER\\PUBLIC") + QChar(u'\0'), "\\\\SERVER\\PUBLIC/"},
      {QStringLiteral(" /mnt/caf\u00e9s/x\n"), QStringLiteral("/mnt/caf\u00e9s/x/")},  // blank trimmed
      {PathFromBytes("/mnt/caf\xe9s;"), PathFromBytes("/mnt/caf\xe9s/")},              // not UTF-8: kept
      {"x", "/"},  // one character: only the terminator
      {"", "/"},
      {"/mnt/a{b|c}d~e" + QStringLiteral("!"), "/mnt/a{b|c}d~e/"},
      {"  /mnt/ tab\there\x7f  ;", "/mnt/ tabhere/"},  // control characters dropped, inner blanks stay
      {"/mnt/share/", "/mnt/share/"},                  // the last character is dropped unseen
  };
  for (const Case& c : cases) EXPECT_EQ(LanResourcePath(c.text), c.path) << c.text.toStdString();
}

TEST(IsReachablePath, DirectoriesOnlyEvenWhenEmpty) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("empty"));
  QFile file(dir.filePath("file.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_TRUE(IsReachablePath(dir.path() + "/"));
  EXPECT_TRUE(IsReachablePath(dir.filePath("empty/")));
  EXPECT_FALSE(IsReachablePath(dir.filePath("missing/")));
  EXPECT_FALSE(IsReachablePath(dir.filePath("file.txt")));
  EXPECT_FALSE(IsReachablePath(QString()));
}

TEST(FindLanResources, FillsTheListLogsTheCountAndReleases) {
  Fixture f;
  f.library.texts = {QStringLiteral("/mnt/a") + QChar(u'\0'), QStringLiteral(" /mnt/b ") + QChar(u'\0')};
  ASSERT_TRUE(f.lan.FindLanResources().ok());
  EXPECT_EQ(f.lan.LanResourceCount(), 2);
  EXPECT_EQ(f.lan.LanResources(), QStringList({"/mnt/a/", "/mnt/b/"}));
  EXPECT_EQ(f.library.fetched, QList<int>({0, 1}));
  EXPECT_EQ(f.library.frees, 1);
  EXPECT_EQ(f.log.Texts(kOutputLog), QStringList{"Found 2 LAN resources."});

  // The next discovery replaces the list.
  f.library.texts.clear();
  ASSERT_TRUE(f.lan.FindLanResources().ok());
  EXPECT_EQ(f.lan.LanResourceCount(), 0);
  EXPECT_TRUE(f.lan.LanResources().isEmpty());
  EXPECT_EQ(f.log.Texts(kOutputLog).last(), "Found 0 LAN resources.");
}

TEST(FindLanResources, LibraryFailuresLeaveAnEmptyList) {
  Fixture f;
  f.library.texts = {"/mnt/a.", "/mnt/b.", "/mnt/c."};
  f.library.failAt = 1;
  EXPECT_FALSE(f.lan.FindLanResources().ok());
  EXPECT_EQ(f.lan.LanResourceCount(), 0);
  EXPECT_TRUE(f.lan.LanResources().isEmpty());
  EXPECT_EQ(f.library.frees, 1);  // released even after a failed fetch

  f.library.failFind = true;
  const Status failed = f.lan.FindLanResources();
  EXPECT_EQ(failed.kind(), ErrorKind::IoError);
  EXPECT_EQ(f.library.frees, 1);  // nothing was enumerated, nothing to release
}

TEST(SearchLanResources, AnnouncesEveryResourceAndWalksTheReachableOnes) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("one"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("three"));
  Fixture f;
  f.library.texts = {dir.filePath("one") + ".", dir.filePath("gone") + ".", dir.filePath("three") + "."};
  ASSERT_TRUE(f.lan.FindLanResources().ok());
  f.lan.SearchLanResources(f.walk);
  EXPECT_EQ(f.log.Texts(kIndexLog),
            QStringList({"Searching : " + dir.filePath("one/"), "Searching : " + dir.filePath("gone/"),
                         "Searching : " + dir.filePath("three/")}));
  EXPECT_EQ(f.walked, QStringList({dir.filePath("one/"), dir.filePath("three/")}));
  EXPECT_EQ(f.pump.count, 3);
}

TEST(SearchLanResources, EventsRunBeforeEachWalk) {
  // An abort pressed while the first resource is announced is the walk's to
  // honour; the loop itself goes on announcing the rest.
  QTemporaryDir dir;
  Fixture f;
  f.library.texts = {dir.path() + "/.", dir.path() + "/."};
  ASSERT_TRUE(f.lan.FindLanResources().ok());
  f.state.IndexBusy = true;
  f.pump.onPump = [&] { f.state.IndexBusy = false; };
  bool busyAtWalk = true;
  f.lan.SearchLanResources([&](const QString&) { busyAtWalk = f.state.IndexBusy; });
  EXPECT_FALSE(busyAtWalk);
  EXPECT_EQ(f.log.Texts(kIndexLog).size(), 2);
}

TEST(WalkIndexSources, FollowsTheSearchLanBox) {
  QTemporaryDir dir;
  Fixture f;
  f.state.SearchDir = "/local/dir/";
  f.library.texts = {dir.path() + "."};

  f.lan.SetSearchLan(true);
  EXPECT_TRUE(f.state.SearchLAN);
  f.lan.WalkIndexSources(f.walk);
  EXPECT_EQ(f.walked, QStringList{dir.path() + "/"});
  EXPECT_TRUE(f.log.Contains("Found 1 LAN resources."));

  // Unticking makes the next creation walk the chosen local directory again.
  f.walked.clear();
  f.lan.SetSearchLan(false);
  EXPECT_FALSE(f.state.SearchLAN);
  f.lan.WalkIndexSources(f.walk);
  EXPECT_EQ(f.walked, QStringList{"/local/dir/"});
  EXPECT_EQ(f.library.finds, 1);
}

TEST(WalkIndexSources, NoSharesAtAllIsSaid) {
  Fixture f;
  f.state.SearchLAN = true;
  f.lan.WalkIndexSources(f.walk);
  EXPECT_TRUE(f.walked.isEmpty());
  EXPECT_EQ(f.log.Texts(kIndexLog), QStringList{kNoLanShares});
}

TEST(WalkIndexSources, DiscoveryFailureEndsTheLanPartWithAnError) {
  Fixture f;
  f.state.SearchLAN = true;
  f.library.failFind = true;
  f.lan.WalkIndexSources(f.walk);
  EXPECT_TRUE(f.walked.isEmpty());
  ASSERT_EQ(f.log.Texts(kIndexLog).size(), 1);
  EXPECT_TRUE(f.log.Texts(kIndexLog)[0].startsWith("ERROR: ")) << f.log.Texts(kIndexLog)[0].toStdString();
}

// The mounted-share library over a mount table that names directories of the
// test: network mounts in table order, local mounts left out, a blank in a mount
// point decoded, a mount point mounted twice reported once, and the network
// locations below a desktop virtual-file-system mount.
TEST(MountedShareLibrary, DiscoversNetworkMountsFromTheTable) {
  QTemporaryDir dir;
  QDir root(dir.path());
  for (const char* d : {"my share", "nfs", "gvfs/smb-share:server=nas,share=docs", "gvfs/mtp:host=Phone",
                        "gvfs/sftp:host=box"})
    ASSERT_TRUE(root.mkpath(QString::fromLatin1(d)));
  const QByteArray base = QFile::encodeName(dir.path());
  QFile table(dir.filePath("mountinfo"));
  ASSERT_TRUE(table.open(QIODevice::WriteOnly));
  table.write("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n");
  table.write("60 22 0:70 / " + base + "/my\\040share rw shared:30 - cifs //nas/my\\040share rw\n");
  table.write("61 22 0:71 / " + base + "/nfs rw - nfs4 fs1:/export rw\n");
  table.write("62 22 0:72 / " + base + "/gvfs rw,nosuid - fuse.gvfsd-fuse gvfsd-fuse rw\n");
  table.write("63 22 0:73 / " + base + "/nfs rw - nfs4 fs1:/export rw\n");
  table.write("64 22 0:74 / /run rw - tmpfs tmpfs rw\n");
  table.close();

  SharedState state;
  MountedShareLibrary library(table.fileName());
  RecordingLog log;
  CountingPump pump;
  LanSearch lan(state, library, log, pump);
  ASSERT_TRUE(lan.FindLanResources().ok());
  EXPECT_EQ(lan.LanResources(),
            QStringList({dir.filePath("my share/"), dir.filePath("nfs/"), dir.filePath("gvfs/sftp:host=box/"),
                         dir.filePath("gvfs/smb-share:server=nas,share=docs/")}));
  EXPECT_TRUE(log.Contains("Found 4 LAN resources."));

  EXPECT_FALSE(library.GetResource(0).ok());  // released after discovery
  EXPECT_EQ(MountedShareLibrary(dir.filePath("none")).FindResources().status().kind(), ErrorKind::IoError);
}

}  // namespace
}  // namespace tavik
