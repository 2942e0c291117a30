// Streaming line reading: line ends and multi-byte characters that straddle the
// reader's 1 MiB blocks, the whole-file encoding decision, over-long lines.
#include "indexer/convert/text_line_reader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "indexer/convert/conversion_limits.h"

namespace tavik {
namespace {

constexpr qsizetype kBlock = qsizetype(1) << 20;

// n bytes of filler text in lines of 1000, ending inside a line.
QByteArray Filler(qsizetype n, char c) {
  QByteArray bytes(n, c);
  for (qsizetype i = 999; i < n - 1; i += 1000) bytes[i] = '\n';
  return bytes;
}

class LineReaderTest : public ::testing::Test {
 protected:
  QString Write(const QByteArray& bytes) {
    const QString path = m_dir.filePath(QStringLiteral("f%1.txt").arg(m_count++));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QStringList Lines(const QString& path, TextEncoding encoding = TextEncoding::Detect) {
    TextLineReader reader;
    Status s = reader.Open(path, encoding);
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
    QStringList lines;
    QString line;
    while (reader.ReadLine(line)) lines << line;
    EXPECT_TRUE(reader.status().ok());
    return lines;
  }
  QTemporaryDir m_dir;
  int m_count = 0;
};

TEST_F(LineReaderTest, LineEndsAndEncodings) {
  struct Case {
    QByteArray bytes;
    QStringList lines;
  } cases[] = {
      {"a\rb\r\nc\nd", {"a", "b", "c", "d"}},
      {"one\n", {"one"}},
      {"\n\n", {"", ""}},
      {"", {}},
      {"\xEF\xBB\xBF\xD0\x9C\xD0\xB8\xD1\x80\r\n", {"Мир"}},
      {"caf\xE9\n\x80", {"café", "€"}},
      {QByteArray("\xFF\xFEh\0\n\0i\0", 8), {"h", "i"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(Write(c.bytes)), c.lines) << c.bytes.toHex().constData();
}

TEST_F(LineReaderTest, BlockBoundaries) {
  // CR as the last byte of a block and LF as the first of the next: one line end.
  const QStringList crlf = Lines(Write(Filler(kBlock - 1, 'x') + "\r\nnext"));
  EXPECT_EQ(crlf.size(), kBlock / 1000 + 2);
  EXPECT_EQ(crlf.last(), QStringLiteral("next"));
  // A two-byte character cut by the block boundary.
  const QStringList split = Lines(Write(Filler(kBlock - 1, 'y') + "\xD0\x9C"
                                                                  "end"));
  EXPECT_EQ(split.last().right(4), QStringLiteral("Мend"));
  // One invalid byte far past the first block makes the whole file Windows-1252.
  const QStringList late = Lines(Write("caf\xC3\xA9\n" + Filler(2 * kBlock, 'z') + "\n\xE9"));
  EXPECT_EQ(late.first(), QStringLiteral("cafÃ©"));
  EXPECT_EQ(late.last(), QStringLiteral("é"));
  // Told it is UTF-8 (our own work files), the reader does not second-guess.
  EXPECT_EQ(Lines(Write("caf\xC3\xA9"), TextEncoding::Utf8), QStringList{"café"});
}

TEST_F(LineReaderTest, OverlongLineBreaksAtABlank) {
  QByteArray bytes;
  while (bytes.size() < kMaxLineChars + 10000) bytes += "word ";
  bytes += "\nshort";
  const QStringList lines = Lines(Write(bytes));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_LE(lines[0].size(), kMaxLineChars);
  EXPECT_TRUE(lines[0].endsWith(u' '));  // cut after a blank: no word is split
  EXPECT_TRUE(lines[1].startsWith(u"word "));
  EXPECT_EQ(lines[0].size() + lines[1].size(), bytes.size() - 6);
  EXPECT_EQ(lines[2], QStringLiteral("short"));
}

TEST_F(LineReaderTest, FailuresAreValues) {
  TextLineReader reader;
  Status missing = reader.Open(m_dir.filePath(QStringLiteral("none.txt")));
  EXPECT_EQ(missing.kind(), ErrorKind::NotFound);
  Status directory = reader.Open(m_dir.path());
  EXPECT_EQ(directory.kind(), ErrorKind::Invalid);
  const QString binary = Write(QByteArray("ELF\x7F\0\0\x01\x02 data", 14));
  Status s = reader.Open(binary);
  EXPECT_EQ(s.kind(), ErrorKind::Corrupt);
  EXPECT_TRUE(s.message().contains(binary));
  QString line;
  EXPECT_FALSE(reader.ReadLine(line));
}

}  // namespace
}  // namespace tavik
