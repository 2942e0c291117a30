// The workbook stream out of a compound-file container built here sector by
// sector: the stream under either name, a bare stream passed through, and
// damaged containers that must fail as Corrupt rather than read wrong bytes.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "common/compound_file_signature.h"
#include "common/testsupport/test_support.h"
#include "indexer/tables/compound_file_p.h"

namespace tavik {
namespace {

constexpr int kSector = 512;
constexpr quint32 kEnd = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kFatMark = 0xFFFFFFFD;

void Put16(QByteArray& b, qsizetype at, quint16 v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char(v >> 8);
}
void Put32(QByteArray& b, qsizetype at, quint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A container of 512-byte sectors: the sector table in sector 0, the directory
// in sector 1 (root and one stream) and the stream's data from sector 2 on.
// `damage` may change the table before it is written.
QByteArray Container(const QString& streamName, const QByteArray& data,
                     const std::function<void(std::vector<quint32>&, quint32& size)>& damage = {}) {
  const int dataSectors = int((data.size() + kSector - 1) / kSector);
  std::vector<quint32> fat(kSector / 4, kFree);
  fat[0] = kFatMark;
  fat[1] = kEnd;
  for (int i = 0; i < dataSectors; ++i) fat[size_t(2 + i)] = i + 1 < dataSectors ? quint32(3 + i) : kEnd;
  quint32 size = quint32(data.size());
  if (damage) damage(fat, size);

  QByteArray file(kSector * (2 + dataSectors + 1), '\0');
  file.replace(0, kCompoundFileSignatureSize, QByteArray(kCompoundFileSignature, kCompoundFileSignatureSize));
  Put16(file, 0x1E, 9);  // 512-byte sectors
  Put16(file, 0x20, 6);  // 64-byte mini sectors
  Put32(file, 0x2C, 1);
  Put32(file, 0x30, 1);     // the directory's first sector
  Put32(file, 0x38, 4096);  // streams this long or longer are in sectors
  Put32(file, 0x3C, kEnd);
  Put32(file, 0x44, kEnd);
  for (int i = 0; i < 109; ++i) Put32(file, 0x4C + 4 * i, i == 0 ? 0 : kFree);
  for (size_t i = 0; i < fat.size(); ++i) Put32(file, kSector + qsizetype(4 * i), fat[i]);

  const auto entry = [&file](int index, const QString& name, char type, quint32 start, quint32 length) {
    const qsizetype at = 2 * kSector + 128 * index;
    for (qsizetype i = 0; i < name.size(); ++i) Put16(file, at + 2 * i, name[i].unicode());
    Put16(file, at + 0x40, quint16(2 * (name.size() + 1)));
    file[at + 0x42] = type;
    Put32(file, at + 0x74, start);
    Put32(file, at + 0x78, length);
  };
  entry(0, QStringLiteral("Root Entry"), 5, kEnd, 0);
  entry(1, streamName, 2, 2, size);
  file.replace(3 * kSector, data.size(), data);
  return file;
}

QByteArray Records() {
  QByteArray data;
  for (int i = 0; i < 5000; ++i) data.append(char('a' + i % 26));
  return data;
}

TEST(ReadWorkbookStream, ReadsTheWorkbookAndFailsOnDamage) {
  QTemporaryDir dir;
  const QByteArray records = Records();
  const QByteArray bare = QByteArray("\x09\x08\x08\x00", 4) + records;
  const struct {
    const char* name;
    QByteArray file;
    QByteArray stream;  // empty: Corrupt
  } cases[] = {
      {"Workbook stream", Container(QStringLiteral("Workbook"), records), records},
      {"older Book stream", Container(QStringLiteral("Book"), records), records},
      {"bare stream", bare, bare},
      {"empty file", QByteArray(), QByteArray()},
      {"header cut short", QByteArray(kCompoundFileSignature, 8) + QByteArray(100, '\0'), QByteArray()},
      {"no workbook stream", Container(QStringLiteral("Other"), records), QByteArray()},
      {"looping chain",
       Container(QStringLiteral("Workbook"), records,
                 [](std::vector<quint32>& fat, quint32&) { fat[3] = 2; }),
       QByteArray()},
      {"stream longer than its chain",
       Container(QStringLiteral("Workbook"), records,
                 [](std::vector<quint32>&, quint32& size) { size *= 2; }),
       QByteArray()},
  };
  for (const auto& c : cases) {
    const QString path = test::WriteFile(dir.filePath(QString::fromLatin1(c.name)), c.file);
    const Result<QByteArray> stream = ReadWorkbookStream(path);
    if (c.stream.isEmpty()) {
      ASSERT_FALSE(stream) << c.name;
      EXPECT_EQ(stream.status().kind(), ErrorKind::Corrupt) << c.name;
      EXPECT_TRUE(stream.status().message().startsWith(path)) << c.name;
    } else {
      ASSERT_TRUE(stream) << c.name << ": " << stream.status().message().toStdString();
      EXPECT_EQ(*stream, c.stream) << c.name;
    }
  }
}

TEST(HasCompoundFileSignature, NeedsAllEightBytes) {
  const QByteArray signature(kCompoundFileSignature, 8);
  EXPECT_TRUE(HasCompoundFileSignature(signature + "rest"));
  EXPECT_FALSE(HasCompoundFileSignature(signature.left(7)));
  EXPECT_FALSE(HasCompoundFileSignature(QByteArray("PK\x03\x04", 4)));
}

}  // namespace
}  // namespace tavik
