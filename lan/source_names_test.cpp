// Stored source names from mount tables: shares, sub-directory and bind mounts,
// nested and stacked mounts, case, and the way back on another workstation.
#include "lan/source_names.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tavik {
namespace {

std::vector<MountEntry> Mounts(const char* table) {
  std::vector<MountEntry> mounts;
  for (const QByteArray& line : QByteArray(table).split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    Result<MountEntry> entry = ParseMountInfoLine(line.trimmed());
    EXPECT_TRUE(entry.ok()) << line.toStdString();
    if (entry) mounts.push_back(*entry);
  }
  return mounts;
}

// Workstation A: shares mounted whole, from a sub-directory, bind-mounted, one
// hidden in part by a local mount, two stacked on one point, and one with a blank.
const char kTableA[] = R"(
22 1 8:1 / / rw - ext4 /dev/sda1 rw
30 22 0:40 / /mnt/docs rw - cifs //NAS/Docs rw
31 22 0:41 / /mnt/sub rw - cifs //nas/docs/Projects/2026 rw
32 22 0:42 /export/home /home/shared rw - nfs4 FS1:/export/home rw
33 30 0:43 / /mnt/docs/scratch rw - tmpfs tmpfs rw
34 22 0:44 / /mnt/nfsroot rw - nfs srv2:/ rw
35 22 0:40 /Archive /srv/archive rw - cifs //nas/docs rw
36 22 0:45 / /mnt/ssh rw - fuse.sshfs me@box:/data rw
37 22 0:46 / /mnt/over rw - cifs //nas/old rw
38 22 0:47 / /mnt/over rw - nfs4 fs1:/new rw
39 22 0:48 / /mnt/my\040share rw - cifs //nas/with\040blank rw
40 22 0:49 / /mnt/ex rw - nfs fs1://export//deep/ rw
)";

// Workstation B: the same shares under other mount points and another case,
// part of one hidden by a local disk.
const char kTableB[] = R"(
22 1 8:1 / / rw - ext4 /dev/sda1 rw
40 22 0:50 / /net/docs rw - smb3 //nas/DOCS rw
41 22 0:51 / /data/home rw - nfs fs1:/export/home rw
42 22 0:52 / /p26 rw - cifs //nas/docs/projects/2026 rw
43 40 0:53 / /net/docs/private rw - ext4 /dev/sdb1 rw
)";

TEST(StoredSourceName, NamesAPathByTheMountThatHoldsIt) {
  const std::vector<MountEntry> a = Mounts(kTableA);
  struct Case {
    const char* local;
    const char* stored;
  } cases[] = {
      {"/home/me/a.txt", "file://hosta/home/me/a.txt"},                    // local disk: this host's
      {"/mnt/docs/Report.doc", "//nas/docs/Report.doc"},                   // server and share folded
      {"/mnt/docs", "//nas/docs"},                                         // the mount point itself
      {"/mnt/docsX/a", "file://hosta/mnt/docsX/a"},                        // a prefix, not a directory
      {"/mnt/sub/plan.txt", "//nas/docs/Projects/2026/plan.txt"},          // a sub-directory mounted
      {"/srv/archive/old.txt", "//nas/docs/Archive/old.txt"},              // a bind mount of one
      {"/home/shared/u/x.txt", "fs1:/export/home/u/x.txt"},                // NFS, export in the root field
      {"/mnt/nfsroot/etc/x", "srv2:/etc/x"},                               // the server's root exported
      {"/mnt/nfsroot", "srv2:/"},                                          // and its root
      {"/mnt/ex/f", "fs1:/export/deep/f"},                                 // runs of slashes made one
      {"/mnt/docs/scratch/t.txt", "file://hosta/mnt/docs/scratch/t.txt"},  // a local mount inside
      {"/mnt/over/f", "fs1:/new/f"},                                       // the later of two on one point
      {"/mnt/ssh/f", "file://hosta/mnt/ssh/f"},                            // no shared naming for SSHFS
      {"/mnt/my share/a b.txt", "//nas/with blank/a b.txt"},               // blanks unescaped
      {"/mnt/docs/../docs/./a//b.txt", "//nas/docs/a/b.txt"},              // cleaned first
      {"/mnt/docs/tables/", "//nas/docs/tables/"},                         // a directory keeps its slash
  };
  for (const Case& c : cases)
    EXPECT_EQ(StoredSourceName(QString::fromUtf8(c.local), a, QStringLiteral("HostA")),
              QString::fromUtf8(c.stored))
        << c.local;
  // The share under the stacked mount is not reachable here.
  EXPECT_EQ(LocalSourcePath(QStringLiteral("//nas/old/f"), a, QStringLiteral("hosta")), std::nullopt);
}

TEST(StoredSourceName, HostNameNeverReadsAsAnNfsName) {
  // An NFS server called "file" gives "file:/x"; a host's own path always has two slashes.
  const std::vector<MountEntry> m = Mounts("1 0 0:1 / /n rw - nfs file:/x rw\n2 0 8:1 / / rw - ext4 d rw");
  EXPECT_EQ(StoredSourceName(QStringLiteral("/n/y"), m, QStringLiteral("h")), "file:/x/y");
  EXPECT_EQ(LocalSourcePath(QStringLiteral("file:/x/y"), m, QStringLiteral("file")), "/n/y");
  EXPECT_EQ(LocalSourcePath(QStringLiteral("file://h/n/y"), m, QStringLiteral("h")), "/n/y");
  EXPECT_EQ(LocalSourcePath(QStringLiteral("file://h/n/y"), m, QStringLiteral("file")), std::nullopt);
}

TEST(LocalSourcePath, FindsAnotherWorkstationsNamesUnderItsOwnMounts) {
  const std::vector<MountEntry> b = Mounts(kTableB);
  struct Case {
    const char* stored;
    const char* local;  // nullptr: not here
  } cases[] = {
      {"//nas/docs/Report.doc", "/net/docs/Report.doc"},
      {"//NAS/Docs/Report.doc", "/net/docs/Report.doc"},
      {"//nas/docs", "/net/docs"},
      {"//nas/docs/Projects/2026/plan.txt", "/p26/plan.txt"},  // the deepest mount of the share
      {"//nas/docs/private/secret.txt", nullptr},              // hidden here by a local disk
      {"//nas/other/a", nullptr},                              // not mounted here
      {"//nas", nullptr},                                      // no share
      {"fs1:/export/home/u/x.txt", "/data/home/u/x.txt"},
      {"FS1:/export/home/u/x.txt", "/data/home/u/x.txt"},
      {"fs1:/export/Home/u/x.txt", nullptr},  // an export's path keeps its case
      {"fs1:/export/homeX/y", nullptr},
      {"srv2:/etc/x", nullptr},
      {"file://hostb/home/b.txt", "/home/b.txt"},
      {"file://HostB/home/b.txt", "/home/b.txt"},
      {"file://hosta/home/me/a.txt", nullptr},  // another host's disk
      {"file://hostb", nullptr},
      {"/home/me/a.txt", nullptr},  // a bare path says not whose it is
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<QString> local =
        LocalSourcePath(QString::fromUtf8(c.stored), b, QStringLiteral("hostb"));
    if (c.local)
      EXPECT_EQ(local, QString::fromUtf8(c.local)) << c.stored;
    else
      EXPECT_EQ(local, std::nullopt) << c.stored << " -> " << local.value_or(QString()).toStdString();
  }
}

TEST(SourceNames, EveryPathComesBackAsItself) {
  const struct {
    const char* table;
    const char* host;
  } workstations[] = {{kTableA, "hosta"}, {kTableB, "hostb"}};
  const char* const paths[] = {
      "/home/me/a.txt",
      "/mnt/docs/Report.doc",
      "/mnt/docs",
      "/mnt/sub/plan.txt",
      "/srv/archive/old.txt",
      "/home/shared/u/x.txt",
      "/mnt/nfsroot/etc/x",
      "/mnt/nfsroot",
      "/mnt/docs/scratch/t.txt",
      "/mnt/over/f",
      "/mnt/my share/a",
      "/mnt/docs/tables/",
      "/net/docs/Report.doc",
      "/net/docs/private/s",
      "/p26/plan.txt",
      "/data/home/u/x.txt",
      "/",
  };
  for (const auto& w : workstations) {
    const std::vector<MountEntry> mounts = Mounts(w.table);
    const QString host = QString::fromLatin1(w.host);
    for (const char* p : paths) {
      const QString path = QString::fromUtf8(p);
      const QString stored = StoredSourceName(path, mounts, host);
      EXPECT_EQ(LocalSourcePath(stored, mounts, host), path)
          << w.host << ": " << p << " as " << stored.toStdString();
    }
  }
}

TEST(WorkstationSources, ReadsItsMountTableAgainOnRefresh) {
  QTemporaryDir dir;
  const QString table = dir.filePath(QStringLiteral("mountinfo"));
  auto write = [&](const char* text) {
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  };
  write("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
  WorkstationSources here(table, QStringLiteral("Desk7"), [](const QString& path) { return path != "/no"; });
  EXPECT_EQ(here.Host(), "desk7");
  EXPECT_EQ(here.StoredName(QStringLiteral("/mnt/s/a")), "file://desk7/mnt/s/a");
  EXPECT_EQ(here.LocalPath(QStringLiteral("//srv/s/a")), std::nullopt);
  EXPECT_FALSE(here.MayRead(QStringLiteral("/no")));
  EXPECT_TRUE(here.MayRead(QStringLiteral("/yes")));

  write("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:9 / /mnt/s rw - cifs //srv/s rw\n");
  here.Refresh();
  EXPECT_EQ(here.StoredName(QStringLiteral("/mnt/s/a")), "//srv/s/a");
  EXPECT_EQ(here.LocalPath(QStringLiteral("//srv/s/a")), "/mnt/s/a");

  QFile::remove(table);  // a table that cannot be read keeps the last one
  here.Refresh();
  EXPECT_EQ(here.LocalPath(QStringLiteral("//srv/s/a")), "/mnt/s/a");
}

TEST(WorkstationSources, NamesTheDesktopsOpenSmbLocationsLikeMountedShares) {
  QTemporaryDir dir;
  const QString gvfs = dir.filePath(QStringLiteral("gvfs"));
  const QString location = gvfs + QStringLiteral("/smb-share:server=NAS,share=my%20docs,user=me");
  ASSERT_TRUE(QDir().mkpath(location + QStringLiteral("/sub")));
  ASSERT_TRUE(QDir().mkpath(gvfs + QStringLiteral("/sftp:host=box")));
  const QString table = dir.filePath(QStringLiteral("mountinfo"));
  QFile f(table);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:7 / " + gvfs.toUtf8() +
          " rw - fuse.gvfsd-fuse gvfsd-fuse rw\n");
  f.close();
  WorkstationSources here(table, QStringLiteral("desk"));
  EXPECT_EQ(here.StoredName(location + QStringLiteral("/sub/f.txt")), "//nas/my docs/sub/f.txt");
  EXPECT_EQ(here.LocalPath(QStringLiteral("//nas/my docs/sub/f.txt")),
            location + QStringLiteral("/sub/f.txt"));
  EXPECT_EQ(here.StoredName(gvfs + QStringLiteral("/sftp:host=box/f")),
            "file://desk" + gvfs + "/sftp:host=box/f");
}

}  // namespace
}  // namespace tavik
