// The reader ahead of the walk: what it prepares equals what the walk would read
// itself; up-to-date, oversized and table files are left alone; a file the walk
// has read itself is passed over.
#include "indexer/text_prefetcher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tavik {
namespace {

struct Tree {
  Tree() { root = dir.path() + u'/'; }
  QString Write(const QString& relative, const QByteArray& bytes) {
    const QString path = root + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  }
  QTemporaryDir dir;
  QString root;
};

// The walk's own reading of a file, chunk by chunk.
PreparedText ReadItself(const QString& path, Reading reading, Vocabulary& vocabulary) {
  PreparedText text;
  ChunkReader reader;
  text.openStatus = reader.Open(path, reading);
  if (text.openStatus.ok()) PrepareText(reader, vocabulary, text, nullptr);
  return text;
}

std::vector<std::pair<qint64, QStringList>> Chunks(const PreparedText& t) {
  std::vector<std::pair<qint64, QStringList>> out;
  qsizetype begin = 0;
  for (const PreparedChunk& c : t.chunks) {
    out.emplace_back(c.read, t.words.mid(begin, c.wordsEnd - begin));
    begin = c.wordsEnd;
  }
  return out;
}

TEST(TextPrefetcher, PreparesWhatTheWalkWouldReadAndSkipsTheRest) {
  Tree tree;
  const QString a = tree.Write(QStringLiteral("a.txt"), "alpha beta\r\ngamma\ndelta\n");
  const QString page = tree.Write(QStringLiteral("sub/p.html"), "<p>one</p><p>two three</p>");
  const QString uptodate = tree.Write(QStringLiteral("old.txt"), "old words\n");
  const QString table = tree.Write(QStringLiteral("notes.xls.txt"), "goes to the tables\n");
  const QString doc = tree.Write(QStringLiteral("r.doc"), "converted elsewhere\n");
  QHash<QString, SourceRecord> indexedAt;
  SourceRecord indexed{1, uptodate, kFileTableName, QDateTime::currentDateTime()};
  indexed.modified = QDateTime::fromSecsSinceEpoch(QFileInfo(uptodate).lastModified().toSecsSinceEpoch());
  indexed.size = QFileInfo(uptodate).size();
  indexedAt.insert(uptodate, indexed);

  TextPrefetcher prefetcher{StopWordTest()};
  prefetcher.Start(tree.root, indexedAt);
  prefetcher.WaitUntilIdle();
  Vocabulary own{StopWordTest()};
  for (const auto& [path, reading] : {std::pair{a, Reading::PlainText}, std::pair{page, Reading::Html}}) {
    const QDateTime modified = QFileInfo(path).lastModified();
    std::shared_ptr<const PreparedText> ahead =
        prefetcher.Take(path, reading, QDateTime::fromSecsSinceEpoch(modified.toSecsSinceEpoch()));
    ASSERT_TRUE(ahead) << path.toStdString();
    const PreparedText itself = ReadItself(path, reading, own);
    EXPECT_EQ(ahead->size, itself.size);
    EXPECT_EQ(Chunks(*ahead), Chunks(itself));
    EXPECT_TRUE(ahead->endStatus.ok());
  }
  EXPECT_EQ(prefetcher.taken(), 2);
  for (const QString& skipped : {uptodate, table, doc})
    EXPECT_FALSE(prefetcher.Take(skipped, Reading::PlainText, QDateTime())) << skipped.toStdString();
}

TEST(TextPrefetcher, StaleOrMismatchedReadingsAreNotUsed) {
  Tree tree;
  const QString a = tree.Write(QStringLiteral("a.txt"), "alpha\n");
  const QString b = tree.Write(QStringLiteral("b.txt"), "beta\n");
  TextPrefetcher prefetcher{StopWordTest()};
  prefetcher.Start(tree.root, {});
  prefetcher.WaitUntilIdle();
  // A different modification time means the file changed after it was read.
  EXPECT_FALSE(prefetcher.Take(a, Reading::PlainText, QDateTime(QDate(2001, 1, 1), QTime(0, 0))));
  EXPECT_FALSE(prefetcher.Take(b, Reading::Html, QFileInfo(b).lastModified()));
  prefetcher.Stop();
  EXPECT_FALSE(prefetcher.Take(a, Reading::PlainText, QFileInfo(a).lastModified()));
}

}  // namespace
}  // namespace tavik
