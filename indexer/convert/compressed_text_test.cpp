// Gzip-compressed text and pages read in process: a compressed file reads exactly
// as its uncompressed twin wherever text is read (ExtractText, the line reader,
// the conversion service's text and view), and a damaged, cut-short or exploding
// stream is refused with a reason that names the file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QFile>
#include <QTemporaryDir>

#include "indexer/convert/conversion_service.h"
#include "indexer/convert/document_text.h"
#include "indexer/convert/file_stream.h"
#include "indexer/convert/text_line_reader.h"

namespace tavik {
namespace {

// deflateInit2 with a window of 16 + MAX_WBITS makes zlib wrap the deflate data in a gzip header
// and trailer (CRC-32 and length), so the output is a real .gz file rather than a raw zlib stream.
QByteArray Gzip(const QByteArray& bytes) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound plus slack gives room for the whole stream in one call; if the buffer were too
  // small, deflate with Z_FINISH would return Z_OK instead of Z_STREAM_END and the expectation
  // would fail.
  QByteArray out(qsizetype(deflateBound(&z, uLong(bytes.size()))) + 64, Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  z.avail_in = uInt(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  // Shrinks the buffer to the bytes deflate actually produced, dropping the unused tail.
  out.truncate(qsizetype(z.total_out));
  deflateEnd(&z);
  return out;
}

// A file that cannot be opened reads as empty, so a missing work file shows up as a failed
// comparison rather than a crash.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CompressedTextTest : public ::testing::Test {
 protected:
  // The path is returned even when the open failed; the bytes reach disk when f is destroyed at
  // the end of the call.
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Status is checked after the loop because ReadLine returns false both at the end of the text
  // and on a read failure.
  QStringList Lines(const QString& path) {
    TextLineReader reader;
    EXPECT_TRUE(reader.Open(path).ok());
    QStringList lines;
    QString line;
    while (reader.ReadLine(line)) lines << line;
    EXPECT_TRUE(reader.status().ok());
    return lines;
  }
  // The conversion service's text work file and view page for path.
  std::pair<QString, QByteArray> Converted(ConversionService& service, const QString& path) {
    // Both work files are overwritten by every call, so their contents are read back before the
    // next call. A failed open returns an empty pair, which then fails the callers' comparisons as
    // well.
    Result<ConvertedDocument> doc = service.OpenDocument(path);
    EXPECT_TRUE(doc.ok()) << doc.status().message().toStdString();
    if (!doc) return {};
    EXPECT_TRUE(service.SaveAsText(*doc, service.TextWorkFile()).ok());
    EXPECT_TRUE(service.SaveAsRichText(*doc, service.RichWorkFile()).ok());
    service.CloseDocument(*doc);
    return {QString::fromUtf8(ReadAll(service.TextWorkFile())), ReadAll(service.RichWorkFile())};
  }
  // Holds every written file and the service's work directory, and is removed with the fixture.
  QTemporaryDir m_dir;
};

TEST_F(CompressedTextTest, ReadsAsItsUncompressedTwin) {
  ConversionSettings settings;
  settings.tempRoot = m_dir.path();
  settings.useOfficeSuite = false;
  ConversionService service(settings);
  // OpenDocument refuses with Invalid until LocateWord has made the work directory.
  ASSERT_TRUE(service.LocateWord());
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* word;
  } cases[] = {
      {"notes.txt", "first line\r\nsecond\nthird caf\xC3\xA9", "café"},
      {"latin.txt", "na\xEFve r\xE9sum\xE9\n", "résumé"},  // not UTF-8: Windows-1252
      {"page.html", "<html><head><title>T</title></head><body><p>one &amp; <b>two</b></p></body></html>",
       "one & two"},
      {"Page.HTM", "<meta charset=\"iso-8859-1\"><p>gar\xE7on</p>", "garçon"},
      {"readme.md", "# Heading\n\nbody text\n", "body text"},
      {"wide.txt", QByteArray("\xFF\xFEh\0i\0\n\0", 8), "hi"},
      {"empty.txt", "", ""},
  };
  // Each case is written twice, as name and name + ".gz". Explicit sizes keep the NUL bytes of the
  // UTF-16 case. The empty case passes the contains check with an empty word.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString plain = Write(QString::fromLatin1(c.name), c.bytes);
    const QString packed = Write(QString::fromLatin1(c.name) + QStringLiteral(".gz"), Gzip(c.bytes));
    // An empty head means detection for the .gz file must come from its name alone, so the ".gz"
    // suffix has to be looked through.
    EXPECT_EQ(DetectFormat(packed, {}), DetectFormat(plain, {}));
    Result<QString> expected = ExtractText(plain);
    Result<QString> text = ExtractText(packed);
    ASSERT_TRUE(expected.ok() && text.ok()) << text.status().message().toStdString();
    EXPECT_EQ(*text, *expected);
    EXPECT_TRUE(text->contains(QString::fromUtf8(c.word)));
    EXPECT_EQ(Lines(packed), Lines(plain));
    const auto [packedText, packedView] = Converted(service, packed);
    const auto [plainText, plainView] = Converted(service, plain);
    EXPECT_EQ(packedText, plainText);
    // The view page carries the file name as its title, so the two pages may differ only there.
    // For example, "notes.txt" in the plain page must read "notes.txt.gz" in the packed one.
    EXPECT_EQ(packedView, QByteArray(plainView).replace(c.name, QByteArray(c.name) + ".gz"));
  }
}

// The text is 30000 × 11 + 4 = 330004 bytes. It is split at 100000 into two gzip members and
// followed by 8 zero bytes.
TEST_F(CompressedTextTest, StreamsMembersAndMeasuresTheText) {
  // Concatenated gzip files are one stream, as gzip itself reads them; padding
  // after the last member is ignored, as gzip ignores it.
  const QByteArray text = QByteArray("alpha beta\n").repeated(30000) + "last";
  const QString path = Write(QStringLiteral("joined.log.gz"),
                             Gzip(text.left(100000)) + Gzip(text.mid(100000)) + QByteArray(8, '\0'));
  Result<QString> read = ExtractText(path);
  ASSERT_TRUE(read.ok()) << read.status().message().toStdString();
  EXPECT_EQ(*read, QString::fromLatin1(text));
  // The length reported is the decompressed 330004, not the size of the compressed file.
  Result<qint64> length = StreamLength(path);
  ASSERT_TRUE(length.ok());
  EXPECT_EQ(*length, text.size());
  TextLineReader reader;
  ASSERT_TRUE(reader.Open(path).ok());
  EXPECT_EQ(reader.fileSize(), text.size());  // progress runs over the text, not the file
}

// Every case must fail with the same kind from all three entry points: ExtractText, OpenDocument
// and the line reader.
TEST_F(CompressedTextTest, RefusesDamagedAndExplodingStreamsByName) {
  const QByteArray text = QByteArray("a line of ordinary words to index\n").repeated(2000);
  QByteArray damaged = Gzip(text);
  // The gzip header is 10 bytes, so flipping bytes 20 to 59 garbles the compressed body itself.
  for (qsizetype i = 20; i < 60; ++i) damaged[i] = char(damaged[i] ^ 0x5a);
  QByteArray badChecksum = Gzip(text);
  // The trailer's last 8 bytes are the CRC-32 followed by the length, so size − 6 falls inside the
  // CRC: the data inflates but fails the check.
  badChecksum[badChecksum.size() - 6] = char(badChecksum[badChecksum.size() - 6] ^ 1);
  // 8 MiB of one repeated line packs about a thousand-fold: a bomb in miniature.
  const QByteArray bomb = Gzip(QByteArray("aaaa aaaa\n").repeated(800000));
  struct Case {
    const char* name;
    QByteArray bytes;
    ErrorKind kind;
  } cases[] = {
      {"damaged.txt.gz", damaged, ErrorKind::Corrupt},
      {"checksum.txt.gz", badChecksum, ErrorKind::Corrupt},
      {"cut.txt.gz", Gzip(text).chopped(40), ErrorKind::Corrupt},
      {"cut-in-header.html.gz", Gzip(text).left(5), ErrorKind::Corrupt},
      {"empty.txt.gz", "", ErrorKind::Corrupt},
      {"not-gzip.txt.gz", "plain words, never compressed\n", ErrorKind::Corrupt},
      {"bomb.txt.gz", bomb, ErrorKind::Unsupported},
  };
  // The bomb expands to 8,000,000 bytes, under kMaxDecompressedBytes, so it is refused by the
  // kMaxZipRatio bound past kZipRatioFloorBytes and reported as Unsupported rather than Corrupt.
  ConversionSettings settings;
  settings.tempRoot = m_dir.path();
  settings.useOfficeSuite = false;
  ConversionService service(settings);
  ASSERT_TRUE(service.LocateWord());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Write(QString::fromLatin1(c.name), c.bytes);
    const Status extracted = ExtractText(path).status();
    EXPECT_EQ(extracted.kind(), c.kind) << extracted.message().toStdString();
    // The ": " after the path keeps a message that merely mentions the path elsewhere from
    // passing.
    EXPECT_TRUE(extracted.message().startsWith(path + QStringLiteral(": ")))
        << extracted.message().toStdString();
    const Status opened = service.OpenDocument(path).status();
    EXPECT_EQ(opened.kind(), c.kind) << opened.message().toStdString();
    EXPECT_TRUE(opened.message().startsWith(path + QStringLiteral(": ")));
    TextLineReader reader;
    EXPECT_EQ(reader.Open(path).kind(), c.kind);
  }
}

// The head is RTF in every case, yet the expected formats follow the name. Only a text name before
// ".gz" is read through the decompression. A name ending in ".gz" with no inner extension, or a
// non-text inner one, gives Other. "a.gz.txt" is plain text by its last extension.
TEST(CompressedName, OnlyTextIsReadThroughTheDecompression) {
  struct Case {
    const char* path;
    DocumentFormat format;
  } cases[] = {
      {"/d/a.txt.gz", DocumentFormat::PlainText}, {"/d/A.TXT.GZ", DocumentFormat::PlainText},
      {"/d/a.html.gz", DocumentFormat::Html},     {"/d/a.htm.gz", DocumentFormat::Html},
      {"/d/a.tar.gz", DocumentFormat::Other},     {"/d/a.doc.gz", DocumentFormat::Other},
      {"/d/changelog.gz", DocumentFormat::Other}, {"/d/a.gz.txt", DocumentFormat::PlainText},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DetectFormat(QString::fromLatin1(c.path), "{\\rtf1 x}"), c.format) << c.path;
}

}  // namespace
}  // namespace tavik
