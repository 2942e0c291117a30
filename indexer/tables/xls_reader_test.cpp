// Excel 97-2003 workbooks damaged on purpose. The reading library loads every
// declared cell at open and counts date cells day by day, so the checks made
// before it (sheet sizes, date values, the container's sector chains) are what
// keeps a few hostile bytes from taking gigabytes or hours.
#include "indexer/tables/table_reader.h"
#include "indexer/tables/testsupport/walk_tables.h"

#include "common/testsupport/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace tavik {
namespace {

const QString kExcel = QString::fromLatin1(kExcelConnect);

QByteArray Bytes(const QString& path) { return test::ReadFile(path); }

void Put32(QByteArray* b, qsizetype at, quint32 v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = char((v >> (8 * i)) & 0xFF);
}
quint32 Get32(const QByteArray& b, qsizetype at) {
  quint32 v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | quint8(b[at + i]);
  return v;
}

class XlsReaderTest : public ::testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    return test::WriteFile(m_dir.filePath(name), bytes);
  }
  static Status Walk(const QString& path) { return test::WalkAllTables(path, kExcel); }
  QTemporaryDir m_dir;
};

TEST_F(XlsReaderTest, DamagedWorkbooksFailWithTheirReason) {
  const QByteArray test2 = Bytes(test::Fixture(QStringLiteral("xls/test2.xls")));
  ASSERT_TRUE(test2.startsWith("\xD0\xCF\x11\xE0"));

  // Every sheet declares the largest size BIFF8 allows: three sheets of
  // 65536 x 256 cells, far more than the bound of one such sheet.
  QByteArray huge = test2;
  int dimensions = 0;
  const QByteArray dimension("\x00\x02\x0e\x00", 4);  // record type 0x0200, 14 bytes
  for (qsizetype at = huge.indexOf(dimension); at >= 0; at = huge.indexOf(dimension, at + 1)) {
    Put32(&huge, at + 8, 65536);
    huge[at + 14] = 0;
    huge[at + 15] = 1;  // 256 columns
    ++dimensions;
  }
  ASSERT_EQ(dimensions, 3);

  // The directory's sector chain leads back to itself.
  QByteArray loop = test2;
  const quint32 directory = Get32(loop, 0x30);
  const quint32 firstFatSector = Get32(loop, 0x4C);
  ASSERT_LT(directory, 128u);
  Put32(&loop, (firstFatSector + 1) * 512 + directory * 4, directory);

  // A number format whose text claims 33,544 wide characters in a 37-byte
  // record (the library copied them past its buffer).
  QByteArray format = Bytes(test::Fixture(QStringLiteral("xls/chinese-provinces.xls")));
  const qsizetype formatAt = format.indexOf(QByteArray("\x1e\x04\x25\x00", 4));
  ASSERT_GT(formatAt, 0);
  format[formatAt + 6] = char(0x08);
  format[formatAt + 7] = char(0x83);
  format[formatAt + 8] = char(0x01);
  // A shared string table that claims a million strings.
  QByteArray strings = test2;
  const qsizetype sst = strings.indexOf(QByteArray("\xfc\x00", 2));
  ASSERT_GT(sst, 0);
  Put32(&strings, sst + 8, 1000000);

  const struct {
    const char* name;
    QByteArray bytes;
    const char* reason;
  } cases[] = {
      {"format.xls", format, "a FORMAT record's text runs past the record"},
      {"strings.xls", strings, "shared string table runs past"},
      {"empty.xls", QByteArray(), "the file is empty"},
      {"text.xls", QByteArray("just some text, not a workbook\n").repeated(40), "not an Excel workbook"},
      {"half.xls", test2.left(test2.size() / 2), "no workbook stream"},
      {"header.xls", test2.left(600), "past the end"},
      {"huge.xls", huge, "cells, more than"},
      {"loop.xls", loop, "directory cannot be read"},
      {"date.xls", Bytes(test::SourceDir() + QStringLiteral("/indexer/tables/testdata/date_beyond_9999.xls")),
       "which is no date"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Status s = Walk(Write(QString::fromLatin1(c.name), c.bytes));
    EXPECT_EQ(s.kind(), ErrorKind::Corrupt);
    EXPECT_TRUE(s.message().contains(QLatin1String(c.reason))) << s.message().toStdString();
    EXPECT_TRUE(s.message().contains(QLatin1String(c.name))) << s.message().toStdString();
  }
}

TEST_F(XlsReaderTest, SheetsEndAtTheirLastValueAndOnlyTextIsText) {
  auto db = OpenDatabase(test::Fixture(QStringLiteral("xls/testEXCEL_95.xls")), kExcel);
  ASSERT_TRUE(db.ok()) << db.status().message().toStdString();
  auto cursor = (*db)->OpenTable(QStringLiteral("Feuil1"));
  ASSERT_TRUE(cursor.ok());
  // B (numbers 1..15) and C (their squares) are numbers under a text heading.
  const auto& fields = (*cursor)->Fields();
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_TRUE(fields[1].HoldsText());
  ASSERT_TRUE((*cursor)->MoveTo(5));
  EXPECT_FALSE((*cursor)->FieldText(1).has_value());  // the number 1
  EXPECT_FALSE((*cursor)->FieldText(2).has_value());  // a formula: the library gives none
}

}  // namespace
}  // namespace tavik
