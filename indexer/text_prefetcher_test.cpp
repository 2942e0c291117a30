// The reader ahead of the walk: what it prepares equals what the walk would read
// itself; up-to-date, oversized and table files are left alone; a file the walk
// has read itself is passed over.
#include "indexer/text_prefetcher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "common/directory_listing.h"
#include "common/testsupport/test_support.h"
#include "indexer/convert/conversion_service.h"

namespace tavik {
namespace {

struct Tree {
  Tree() { root = dir.path() + u'/'; }
  QString Write(const QString& relative, const QByteArray& bytes) {
    const QString path = root + relative;
    // mkpath first, so that nested names such as "sub/p.html" can be written; QFile cannot open a
    // file whose parent directory does not exist yet.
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

// Pairs each chunk's read value with that chunk's own words. wordsEnd is an end index into the
// shared words list, so a chunk covers words[begin, wordsEnd). For example, wordsEnd values 2 then
// 5 give words 0–1 and 2–4. Comparing these pairs checks the chunk boundaries, not only the joined
// words.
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
  // Mixes "\r\n" and "\n" line ends, so the prepared chunks must match the walk's own reading for
  // both.
  const QString a = tree.Write(QStringLiteral("a.txt"), "alpha beta\r\ngamma\ndelta\n");
  const QString page = tree.Write(QStringLiteral("sub/p.html"), "<p>one</p><p>two three</p>");
  const QString uptodate = tree.Write(QStringLiteral("old.txt"), "old words\n");
  // Expected to be passed over at the end, along with old.txt and r.doc, even though the name ends
  // in ".txt".
  const QString table = tree.Write(QStringLiteral("notes.xls.txt"), "goes to the tables\n");
  const QString doc = tree.Write(QStringLiteral("r.doc"), "converted elsewhere\n");
  QHash<QString, SourceRecord> indexedAt;
  SourceRecord indexed{1, uptodate, kFileTableName, QDateTime::currentDateTime()};
  // Cuts the modification time to whole seconds and copies the file's size. This makes old.txt
  // look indexed and unchanged, so Take must give nothing for it.
  indexed.modified = QDateTime::fromSecsSinceEpoch(QFileInfo(uptodate).lastModified().toSecsSinceEpoch());
  indexed.size = QFileInfo(uptodate).size();
  indexedAt.insert(uptodate, indexed);

  TextPrefetcher prefetcher{StopWordTest()};
  prefetcher.Start(tree.root, indexedAt);
  // Waiting before any Take makes the comparisons below run against finished readings rather than
  // race the workers.
  prefetcher.WaitUntilIdle();
  // Uses a vocabulary separate from the prefetcher's, with the same stop words, so the walk's own
  // reading is done independently.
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
  // Counts the two successful Takes only; the misses below happen afterwards and must not raise
  // it.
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
  // The right time but the wrong Reading kind (Html instead of PlainText) also gets nothing.
  EXPECT_FALSE(prefetcher.Take(b, Reading::Html, QFileInfo(b).lastModified()));
  prefetcher.Stop();
  // After Stop, even an exact request for a.txt gets nothing.
  EXPECT_FALSE(prefetcher.Take(a, Reading::PlainText, QFileInfo(a).lastModified()));
}

QByteArray FixtureBytes(const char* relative) {
  QFile f(test::Fixture(QString::fromLatin1(relative)));
  // Empty bytes when the fixture cannot be opened; the conversion test asserts non-empty bytes for
  // each case, so a missing fixture fails there.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The walk's conversion of a document: the service's text through its work file.
PreparedText ConvertItself(const QString& path, Vocabulary& vocabulary) {
  QTemporaryDir work;
  ConversionSettings settings;
  settings.tempRoot = work.path();
  settings.useOfficeSuite = false;
  ConversionService service(settings);
  EXPECT_TRUE(service.LocateWord());
  PreparedText text;
  Result<ConvertedDocument> document = service.OpenDocument(path);
  if (!document) return text;
  EXPECT_TRUE(service.SaveAsText(*document, service.TextWorkFile()).ok());
  ChunkReader reader;
  // Reads the text the service saved into its work file through OpenWorkFile, not through Open on
  // the document.
  text.openStatus = reader.OpenWorkFile(service.TextWorkFile());
  if (text.openStatus.ok()) PrepareText(reader, vocabulary, text, nullptr);
  return text;
}

TEST(TextPrefetcher, ConvertsWantedDocumentsAheadAsTheWalkWouldAndLeavesTheRest) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool ahead;
  };
  const Case cases[] = {
      {"a.rtf", "{\\rtf1 alpha beta\\par gamma\\par}", true},
      {"b.pdf", FixtureBytes("pdf/testPDF.pdf"), true},
      {"c.docx", FixtureBytes("docx/testWORD.docx"), true},
      {"d.odt", FixtureBytes("odt/testODFwithOOo3.odt"), true},
      {"e.doc", FixtureBytes("doc/testWORD.doc"), true},
      {"broken.docx", "PK\x03\x04 no zip after all", false},  // the walk tries again, with its messages
      {"notes.rst", "plain words\n", false},                  // a text: streamed by the walk
      {"unwanted.odt", FixtureBytes("odt/testODFwithOOo3.odt"), false},
  };
  Tree tree;
  QTemporaryDir work;
  for (const Case& c : cases) tree.Write(QStringLiteral("sub/") + QLatin1String(c.name), c.bytes);
  TextPrefetcher prefetcher{StopWordTest()};
  // The third argument holds a name predicate (names starting "unwanted" are refused) and a work
  // directory ending in "/".
  prefetcher.Start(
      tree.root, {},
      {[](const QString& name) { return !name.startsWith(QLatin1String("unwanted")); }, work.path() + u'/'});
  prefetcher.WaitUntilIdle();
  Vocabulary own{StopWordTest()};
  // Taken in the walk's order (the listing's), as the walk takes them.
  Result<std::vector<DirectoryEntry>> listed = ListDirectory(tree.root + QStringLiteral("sub/"));
  ASSERT_TRUE(listed);
  for (const DirectoryEntry& entry : *listed) {
    // Every listed entry is one of the cases written into sub/ above, so the lookup always finds
    // its case.
    const Case& c = *std::find_if(std::begin(cases), std::end(cases),
                                  [&](const Case& k) { return entry.name == QLatin1String(k.name); });
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.isEmpty());
    const QString path = tree.root + QStringLiteral("sub/") + entry.name;
    std::shared_ptr<const PreparedText> ahead =
        prefetcher.Take(path, Reading::Converted, FileStampOf(path)->modified);
    // Five cases expect a reading: the rtf, pdf, docx, odt and doc; the other three expect none.
    ASSERT_EQ(bool(ahead), c.ahead);
    if (!ahead) continue;
    const PreparedText itself = ConvertItself(path, own);
    EXPECT_GT(ahead->size, 0);
    EXPECT_EQ(ahead->size, itself.size);
    EXPECT_EQ(Chunks(*ahead), Chunks(itself));
  }
  EXPECT_EQ(prefetcher.taken(), 5);
  // Checked after every Take, once the workers should be done with the directory.
  EXPECT_TRUE(QDir(work.path()).isEmpty()) << "the workers' work files are removed";
}

// Taking files out of order leaves nothing waiting for ever: every file is either
// taken from the workers or left to the walk, and Stop returns.
TEST(TextPrefetcher, FilesTakenOutOfOrderOrNeverAreLeftBehind) {
  Tree tree;
  std::vector<QString> paths;
  for (int i = 0; i < 40; ++i)
    paths.push_back(
        tree.Write(QStringLiteral("f%1.txt").arg(i, 2, 10, QChar(u'0')), "word" + QByteArray::number(i)));
  TextPrefetcher prefetcher{StopWordTest()};
  prefetcher.Start(tree.root, {});
  int taken = 0;
  // i runs 0, 3, …, 39: fourteen Takes, of paths[39], paths[36] down to paths[0].
  for (size_t i = 0; i < paths.size(); i += 3) {
    const QString& p = paths[paths.size() - 1 - i];  // backwards: earlier files are dropped
    if (prefetcher.Take(p, Reading::PlainText, FileStampOf(p)->modified)) ++taken;
  }
  // How many Takes succeed is not fixed; the prefetcher's count must only agree with the test's.
  EXPECT_EQ(prefetcher.taken(), taken);
  // Stop must return even though most readings were never taken.
  prefetcher.Stop();
}

}  // namespace
}  // namespace tavik
