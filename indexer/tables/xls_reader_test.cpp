// Excel 97-2003 workbooks damaged on purpose. The reading library loads every
// declared cell at open and counts date cells day by day, so the checks made
// before it (sheet sizes, date values, the container's sector chains) are what
// keeps a few hostile bytes from taking gigabytes or hours.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/testsupport/test_support.h"
#include "indexer/tables/biff_formulas_p.h"
#include "indexer/tables/table_reader.h"
#include "indexer/tables/testsupport/walk_tables.h"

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
  EXPECT_FALSE((*cursor)->FieldText(2).has_value());  // a formula whose value is a number
}

// BIFF records built by hand: little-endian numbers, records, and workbooks
// of globals (BOF, extra records, one BOUNDSHEET per sheet, EOF) and sheets.
QByteArray Le16(int v) {
  QByteArray out(2, '\0');
  out[0] = char(v & 0xFF);
  out[1] = char((v >> 8) & 0xFF);
  return out;
}
QByteArray Le32(quint32 v) { return Le16(int(v & 0xFFFF)) + Le16(int(v >> 16)); }
QByteArray Rec(int type, const QByteArray& body) { return Le16(type) + Le16(int(body.size())) + body; }
QByteArray Bof(int version, int kind) {
  return Rec(0x0809, Le16(version) + Le16(kind) + QByteArray(version == 0x0600 ? 12 : 4, '\0'));
}
QByteArray Eof() { return Rec(0x000A, {}); }
// A formula at (row, column) whose result is a text (its STRING follows) or a number.
QByteArray Formula(int row, int column, bool text) {
  const QByteArray result =
      text ? QByteArray("\0\0\0\0\0\0\xFF\xFF", 8) : QByteArray("\0\0\0\0\0\0\xF0\x3F", 8);
  return Rec(0x0006, Le16(row) + Le16(column) + Le16(15) + result + Le16(0) + Le32(0) + Le16(0));
}
QByteArray String8(const QByteArray& latin1) { return Rec(0x0207, Le16(int(latin1.size())) + '\0' + latin1); }
QByteArray Utf16(const QString& text) {
  QByteArray out;
  for (QChar c : text) out += Le16(c.unicode());
  return out;
}

struct Sheet {
  QByteArray name;  // in the globals' encoding
  QByteArray body;
};

QByteArray Workbook(int version, const QByteArray& globalsExtra, const std::vector<Sheet>& sheets) {
  const bool biff8 = version == 0x0600;
  const auto bound = [&](quint32 offset, const QByteArray& name) {
    return Rec(0x0085, Le32(offset) + QByteArray(2, '\0') + char(name.size()) +
                           (biff8 ? QByteArray(1, '\0') : QByteArray()) + name);
  };
  qsizetype at = Bof(version, 5).size() + globalsExtra.size() + Eof().size();
  for (const Sheet& s : sheets) at += bound(0, s.name).size();
  QByteArray globals = Bof(version, 5) + globalsExtra;
  QByteArray rest;
  for (const Sheet& s : sheets) {
    globals += bound(quint32(at + rest.size()), s.name);
    rest += Bof(version, 0x10) + s.body + Eof();
  }
  return globals + Eof() + rest;
}

// "sheet!row,column=text" for each text found, sheet by sheet.
QStringList Found(const QByteArray& stream) {
  QStringList out;
  for (const FormulaSheet& sheet : ReadFormulaTexts(stream)) {
    QStringList cells;
    for (auto it = sheet.texts.constBegin(); it != sheet.texts.constEnd(); ++it)
      cells << QStringLiteral("%1!%2,%3=%4")
                   .arg(sheet.name)
                   .arg(it.key() >> 32)
                   .arg(it.key() & 0xFFFFFFFF)
                   .arg(*it);
    cells.sort();
    out += cells;
  }
  return out;
}

TEST(FormulaTexts, ATextResultIsTakenFromTheStringAfterItsFormula) {
  const int b8 = 0x0600;
  const int b5 = 0x0500;
  const QByteArray cyrillic("\xCF\xF0\xE8\xE2\xE5\xF2", 6);  // "Привет" in code page 1251
  const struct {
    const char* name;
    QByteArray stream;
    QStringList expected;
  } cases[] = {
      {"text result",
       Workbook(b8, {}, {{"S1", Formula(23, 2, true) + String8("The quick brown fox")}}),
       {QStringLiteral("S1!23,2=The quick brown fox")}},
      {"a number result owns no STRING",
       Workbook(b8, {}, {{"S1", Formula(0, 0, false) + String8("stray")}}),
       {}},
      {"continued in wide characters",
       Workbook(b8, {},
                {{"S1", Formula(1, 1, true) + Rec(0x0207, Le16(6) + '\0' + "abc") +
                            Rec(0x003C, '\x01' + Utf16(QStringLiteral("déf")))}}),
       {QStringLiteral("S1!1,1=abcdéf")}},
      {"a STRING shorter than it claims gives what it holds",
       Workbook(b8, {}, {{"S1", Formula(0, 0, true) + Rec(0x0207, Le16(40) + '\0' + "abc")}}),
       {QStringLiteral("S1!0,0=abc")}},
      {"BIFF5 text and sheet names in the workbook's code page",
       Workbook(b5, Rec(0x0042, Le16(1251)),
                {{cyrillic, Formula(4, 0, true) + Rec(0x0207, Le16(int(cyrillic.size())) + cyrillic)}}),
       {QStringLiteral("Привет!4,0=Привет")}},
      {"a chart inside the sheet keeps its own formulas",
       Workbook(b8, {},
                {{"S1", Bof(b8, 0x20) + Formula(5, 5, true) + String8("chart") + Eof() + Formula(2, 0, true) +
                            String8("kept")}}),
       {QStringLiteral("S1!2,0=kept")}},
      {"each sheet its own texts",
       Workbook(
           b8, {},
           {{"A", Formula(0, 0, true) + String8("alpha")}, {"B", Formula(0, 0, true) + String8("beta")}}),
       {QStringLiteral("A!0,0=alpha"), QStringLiteral("B!0,0=beta")}},
      {"not a workbook", QByteArray("plain text, no records"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Found(c.stream), c.expected);
    for (qsizetype cut = 0; cut < c.stream.size(); ++cut)
      Found(c.stream.left(cut));  // cut short anywhere: no fault
  }
}

}  // namespace
}  // namespace tavik
