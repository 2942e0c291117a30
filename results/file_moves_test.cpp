// Moving and copying one file: no replacing on a move, the copy path across file
// systems (forced through the seam), and failures that must leave the original.
#include "results/file_moves.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>

namespace tavik {
namespace {

// Returns the path so a write can serve as an initializer, as SetUp uses it.
QString Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

QByteArray Read(const QString& path) {
  QFile f(path);
  // A missing file reads as "<missing>", which no test writes, so an absent file fails content
  // checks.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A file system whose renames cross a volume boundary.
class AcrossVolumes : public FileSystem {
 public:
  int RenameNoReplace(const QString& from, const QString& to) override {
    // Reporting EEXIST first keeps the move's no-replace check, while every other rename goes down
    // the copy path.
    if (QFileInfo::exists(to)) return EEXIST;
    (void)from;
    return EXDEV;
  }
};

// ...and whose copies come out short.
class ShortCopies final : public AcrossVolumes {
 public:
  int CopyNew(const QString& from, const QString& to) override {
    // The copy keeps three bytes but reports success, so only MoveRegularFile's size check can
    // catch it.
    Write(to, Read(from).left(3));
    return 0;
  }
};

// ...and whose originals cannot be removed.
class StuckOriginals final : public AcrossVolumes {
 public:
  bool Remove(const QString& path) override {
    // Only removing the copy at b/x.txt works, so the failed move's cleanup succeeds while the
    // original stays.
    return path.endsWith(QStringLiteral("/b/x.txt")) && FileSystem::Remove(path);
  }
};

class FileMovesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Separate directories give source and target distinct parents, so part files would land in b.
    QDir(m_dir.path()).mkpath(QStringLiteral("a"));
    QDir(m_dir.path()).mkpath(QStringLiteral("b"));
    m_from = Write(m_dir.filePath(QStringLiteral("a/x.txt")), "original bytes");
    m_to = m_dir.filePath(QStringLiteral("b/x.txt"));
  }
  QTemporaryDir m_dir;
  QString m_from, m_to;
};

TEST_F(FileMovesTest, AMoveRenamesButNeverReplaces) {
  Write(m_to, "someone else's");
  EXPECT_FALSE(MoveRegularFile(RealFileSystem(), m_from, m_to).ok());
  EXPECT_EQ(Read(m_from), "original bytes");
  EXPECT_EQ(Read(m_to), "someone else's");
  QFile::remove(m_to);
  // Once the target is gone the same move goes through the real rename.
  EXPECT_TRUE(MoveRegularFile(RealFileSystem(), m_from, m_to).ok());
  EXPECT_FALSE(QFileInfo::exists(m_from));
  EXPECT_EQ(Read(m_to), "original bytes");
}

TEST_F(FileMovesTest, OnlyRegularFilesMove) {
  // A directory has no regular-file size, so both calls fail before any rename or copy.
  EXPECT_FALSE(MoveRegularFile(RealFileSystem(), m_dir.filePath(QStringLiteral("a")),
                               m_dir.filePath(QStringLiteral("c")))
                   .ok());
  EXPECT_TRUE(QFileInfo(m_dir.filePath(QStringLiteral("a"))).isDir());
  EXPECT_FALSE(CopyRegularFile(RealFileSystem(), m_dir.filePath(QStringLiteral("a")), m_to).ok());
}

TEST_F(FileMovesTest, AcrossFileSystemsTheFileIsCopiedCheckedAndThenRemoved) {
  // A fixed time far from now shows that the copy keeps the modification time instead of taking
  // the copy's own.
  const QDateTime modified = QDateTime::fromSecsSinceEpoch(1'000'000'000);
  {
    QFile f(m_from);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Opened ReadWrite because setFileTime works on an open file.
    f.setFileTime(modified, QFileDevice::FileModificationTime);
  }
  AcrossVolumes fs;
  ASSERT_TRUE(MoveRegularFile(fs, m_from, m_to).ok());
  EXPECT_FALSE(QFileInfo::exists(m_from));
  EXPECT_EQ(Read(m_to), "original bytes");
  EXPECT_EQ(QFileInfo(m_to).lastModified(), modified);
}

TEST_F(FileMovesTest, AFailedMoveAcrossFileSystemsLeavesTheOriginalAndNoCopy) {
  ShortCopies shortCopies;
  // The size check catches the short copy and removes it.
  EXPECT_FALSE(MoveRegularFile(shortCopies, m_from, m_to).ok());
  EXPECT_EQ(Read(m_from), "original bytes");
  EXPECT_FALSE(QFileInfo::exists(m_to));

  StuckOriginals stuck;
  // The original is removed last; when that fails the move takes its copy away again.
  EXPECT_FALSE(MoveRegularFile(stuck, m_from, m_to).ok());
  EXPECT_EQ(Read(m_from), "original bytes");
  EXPECT_FALSE(QFileInfo::exists(m_to));

  // A target that exists is never removed, even on the copy path.
  Write(m_to, "someone else's");
  AcrossVolumes fs;
  // AcrossVolumes answers EEXIST here, so the move fails before copying.
  EXPECT_FALSE(MoveRegularFile(fs, m_from, m_to).ok());
  EXPECT_EQ(Read(m_to), "someone else's");
}

TEST_F(FileMovesTest, ACopyReplacesTheTargetAndLeavesNoPartFiles) {
  Write(m_to, "older copy");
  ASSERT_TRUE(CopyRegularFile(RealFileSystem(), m_from, m_to).ok());
  EXPECT_EQ(Read(m_to), "original bytes");
  EXPECT_EQ(Read(m_from), "original bytes");
  // Counting hidden files checks that no dot-named part file is left in b.
  EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("b"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
  // Onto itself: the file stays whole.
  ASSERT_TRUE(CopyRegularFile(RealFileSystem(), m_from, m_from).ok());
  EXPECT_EQ(Read(m_from), "original bytes");
}

}  // namespace
}  // namespace tavik
