// Mount-table parsing: escapes, the variable number of optional fields, and
// which file systems count as network shares.
#include "lan/mount_info.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "common/testsupport/test_support.h"

namespace tavik {
namespace {

// The last three cases keep the backslash and its digits unchanged because IsEscapeAt turns them
// down: "\04" has too few bytes after the backslash, and "\400" starts with 4, above the limit of
// 3 that keeps the value within one byte.
TEST(DecodeMountField, UndoesTheKernelEscapes) {
  struct Case {
    QByteArray in;
    QString out;
  } cases[] = {
      {"/mnt/my\\040share", "/mnt/my share"},
      {"/mnt/a\\011b\\012c", "/mnt/a\tb\nc"},
      {"/mnt/back\\134slash", "/mnt/back\\slash"},
      {"/mnt/caf\\303\\251", QStringLiteral("/mnt/caf\u00e9")},    // escaped UTF-8 bytes
      {"/mnt/M\xc3\xbcller", QStringLiteral("/mnt/M\u00fcller")},  // raw UTF-8
      {"/mnt/not\\08", "/mnt/not\\08"},                            // 8 is not octal
      {"/mnt/short\\04", "/mnt/short\\04"},                        // too few digits
      {"/mnt/big\\400", "/mnt/big\\400"},                          // beyond one byte
      {"\\040lead", " lead"},
  };
  // The streamed input names the failing case; EXPECT_EQ alone would print only the decoded
  // strings.
  for (const Case& c : cases) EXPECT_EQ(DecodeMountField(c.in), c.out) << c.in.toStdString();
}

TEST(ParseMountInfoLine, FindsTypeAndSourceAfterAnyOptionalFields) {
  // With no optional fields the search for "-" from index 6 stops at once, so fsType is fields[7]
  // ("cifs") and source is fields[8].
  Result<MountEntry> none =
      ParseMountInfoLine("36 35 0:51 / /mnt/public rw,relatime - cifs //nas/public rw,vers=3.0");
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none->mountPoint, "/mnt/public");
  EXPECT_EQ(none->fsType, "cifs");
  EXPECT_EQ(none->source, "//nas/public");

  // Two optional fields move the separator to index 8, so type and source come from fields 9 and
  // 10, while root and mount point stay at fixed fields 3 and 4.
  Result<MountEntry> two = ParseMountInfoLine(
      "40 25 0:60 /export /srv/my\\040docs rw shared:7 master:2 - nfs4 fs1:/export rw,vers=4.2");
  ASSERT_TRUE(two.ok());
  EXPECT_EQ(two->root, "/export");
  EXPECT_EQ(two->mountPoint, "/srv/my docs");
  EXPECT_EQ(two->fsType, "nfs4");
  EXPECT_EQ(two->source, "fs1:/export");
}

TEST(ParseMountInfoLine, RejectsLinesWithoutSeparatorOrType) {
  // Each line fails differently: no "-" at all; a "-" at index 6 with no field after it; and a
  // leading "-" that is never seen, because the search starts at index 6 and this line has only 3
  // fields.
  EXPECT_EQ(ParseMountInfoLine("36 35 0:51 / /mnt rw cifs //nas/x rw").status().kind(), ErrorKind::Corrupt);
  EXPECT_FALSE(ParseMountInfoLine("36 35 0:51 / /mnt rw -").ok());
  EXPECT_FALSE(ParseMountInfoLine("- cifs //nas/x").ok());
}

TEST(ReadMountInfo, SkipsMalformedLinesAndReportsAMissingTable) {
  QTemporaryDir dir;
  QFile table(dir.filePath("mountinfo"));
  ASSERT_TRUE(table.open(QIODevice::WriteOnly));
  // The blank line is dropped by the trimmed check and "garbage" by a failed parse, leaving 2
  // entries in table order, so index 1 is the cifs mount.
  table.write(
      "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "garbage\n"
      "\n"
      "50 22 0:70 / /mnt/share rw - cifs //srv/share rw\n");
  table.close();
  Result<std::vector<MountEntry>> entries = ReadMountInfo(table.fileName());
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[1].mountPoint, "/mnt/share");

  // Only a failed open returns IoError; unparseable content still yields an entry list.
  EXPECT_EQ(ReadMountInfo(dir.filePath("missing")).status().kind(), ErrorKind::IoError);
}

TEST(IsNetworkMount, NetworkTypesAndWebDavOverFuse) {
  struct Case {
    const char* type;
    const char* source;
    bool network;
  } cases[] = {
      {"cifs", "//nas/public", true},
      {"smb3", "//nas/public", true},
      {"nfs", "fs1:/export", true},
      {"nfs4", "fs1:/export", true},
      {"fuse.sshfs", "user@host:/home", true},
      {"davfs", "https://dav.example.org/", true},
      {"fuse", "https://dav.example.org/files", true},
      {"fuse", "/dev/fuse", false},
      {"ext4", "/dev/sda1", false},
      {"tmpfs", "tmpfs", false},
      {"fuse.gvfsd-fuse", "gvfsd-fuse", false},  // its subdirectories are judged one by one
  };
  for (const Case& c : cases) {
    // Aggregate order is mountPoint, fsType, source, and root keeps its "/" default; a plain
    // "fuse" type counts as network only with an http(s) source.
    const MountEntry e{QStringLiteral("/m"), QString::fromLatin1(c.type), QString::fromLatin1(c.source)};
    EXPECT_EQ(IsNetworkMount(e), c.network) << c.type << " " << c.source;
  }
}

TEST(IsGvfsNetworkLocation, NetworkSchemesOnly) {
  for (const char* name :
       {"smb-share:server=nas,share=public", "sftp:host=box", "dav:host=d,ssl=false", "davs:host=d",
        "nfs:host=fs1,volume=x", "ftp:host=f", "afp-volume:host=m,volume=v"})
    EXPECT_TRUE(IsGvfsNetworkLocation(QString::fromLatin1(name))) << name;
  // "smb-server:x" fails because matching is by prefix and it does not begin with "smb-share:".
  for (const char* name : {"mtp:host=Phone", "gphoto2:host=cam", "archive:host=x", "smb-server:x", ""})
    EXPECT_FALSE(IsGvfsNetworkLocation(QString::fromLatin1(name))) << name;
}

}  // namespace
}  // namespace tavik
