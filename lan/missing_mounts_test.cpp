// Which missing names the mount tables explain: shares of the static table not
// mounted now, unplugged volumes, closed network locations of the desktop; and
// the static table's own format.
#include "lan/missing_mounts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tavik {
namespace {

void WriteText(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

TEST(ParseFstabLine, ReadsSourceMountPointAndTypeAndSkipsTheRest) {
  // A tab and doubled blanks separate the fields; "\040" must decode to a blank.
  Result<MountEntry> share =
      ParseFstabLine("//nas/public\t/mnt/my\\040share  cifs  credentials=/x,noauto 0 0");
  ASSERT_TRUE(share.ok());
  EXPECT_EQ(share->source, QStringLiteral("//nas/public"));
  EXPECT_EQ(share->mountPoint, QStringLiteral("/mnt/my share"));
  EXPECT_EQ(share->fsType, QStringLiteral("cifs"));
  // A comment, an empty line, blanks only, and two fields only.
  for (const char* line : {"# /dev/sda1 / ext4", "", "   ", "UUID=abc /data"})
    EXPECT_FALSE(ParseFstabLine(line).ok()) << line;
}

TEST(UnderMissingMount, ExplainsOnlyPlacesWhoseFileSystemIsNotThere) {
  QTemporaryDir dir;
  const QString gvfs = dir.filePath(QStringLiteral("gvfs"));
  const QString open = gvfs + QStringLiteral("/smb-share:server=nas,share=open");
  // Only the "open" location is created on disk; "closed" and "sftp:host=box" are absent, so they
  // count as missing.
  ASSERT_TRUE(QDir().mkpath(open));
  // The kernel's table: the root, /mnt/mounted, a volume at /media/ann/STICK, and a desktop mount
  // at the temporary gvfs directory.
  WriteText(dir.filePath(QStringLiteral("mountinfo")),
            "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
            "40 22 0:51 / /mnt/mounted rw - cifs //nas/mounted rw\n"
            "41 22 8:17 / /media/ann/STICK rw - vfat /dev/sdb1 rw\n"
            "42 22 0:60 / " +
                QFile::encodeName(gvfs) + " rw - fuse.gvfsd-fuse gvfsd-fuse rw\n");
  // The static table: the root and swap lines are skipped; /mnt/public is declared but not in the
  // kernel's table.
  WriteText(dir.filePath(QStringLiteral("fstab")),
            "UUID=1 / ext4 defaults 0 1\n"
            "UUID=2 none swap sw 0 0\n"
            "//nas/public /mnt/public cifs noauto 0 0\n"
            "//nas/mounted /mnt/mounted cifs noauto 0 0\n");
  MissingMounts missing(dir.filePath(QStringLiteral("mountinfo")), dir.filePath(QStringLiteral("fstab")));

  const struct {
    QString path;
    bool missing;
  } cases[] = {
      {QStringLiteral("/mnt/public/report.txt"), true},  // declared, not mounted
      {QStringLiteral("/mnt/public/deep/report.txt"), true},
      {QStringLiteral("/mnt/public"), true},
      {QStringLiteral("/mnt/publicity/report.txt"), false},  // another directory
      {QStringLiteral("/mnt/mounted/report.txt"), false},    // mounted: its listing holds
      {QStringLiteral("/home/ann/report.txt"), false},       // "/" is mounted
      {QStringLiteral("/media/ann/STICK/photo.jpg"), false},
      {QStringLiteral("/media/ann/OTHER/photo.jpg"), true},  // unplugged
      {QStringLiteral("/run/media/ann/OTHER/dbase/"), true},
      {QStringLiteral("/media/ann"), false},
      {open + QStringLiteral("/gone.txt"), false},  // the location is open
      {gvfs + QStringLiteral("/smb-share:server=nas,share=closed/doc.txt"), true},
      {gvfs + QStringLiteral("/sftp:host=box/doc.txt"), true},
      {gvfs + QStringLiteral("/not-a-location/doc.txt"), false},
      {QStringLiteral("/run/user/1000/gvfs/smb-share:server=nas,share=x/doc.txt"), true},  // not mounted
      {QStringLiteral("relative/doc.txt"), false},
  };
  // The "/run/user/1000/gvfs" case is caught by the fallback, since the only desktop mount here
  // lies in the temporary directory.
  for (const auto& c : cases) EXPECT_EQ(missing(c.path), c.missing) << c.path.toStdString();
}

TEST(UnderMissingMount, TablesThatCannotBeReadExplainNothingButVolumes) {
  MissingMounts missing(QStringLiteral("/nonexistent/mountinfo"), QStringLiteral("/nonexistent/fstab"));
  EXPECT_FALSE(missing(QStringLiteral("/mnt/public/report.txt")));
  // With both tables empty nothing counts as mounted, so even the STICK volume reads as unplugged.
  EXPECT_TRUE(missing(QStringLiteral("/media/ann/STICK/photo.jpg")));
}

}  // namespace
}  // namespace tavik
