// .xlsx workbooks built by the test with libzip: how cells map to fields and
// rows (gaps, shared, inline and formula strings, numbers that are not text,
// phonetic runs left out), and damaged packages: cut, corrupt, zip bombs,
// deep nesting, references to strings or parts that do not exist.
#include <gtest/gtest.h>
#include <zip.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "common/testsupport/test_support.h"
#include "indexer/tables/table_reader.h"

namespace tavik {
namespace {

// Every workbook in these tests is opened through OpenDatabase with this value as its second
// argument.
const QString kExcel = QString::fromLatin1(kExcelConnect);

using Parts = std::map<QString, QByteArray>;

// The package relationships name xl/workbook.xml as the officeDocument, which is the type
// OpenXlsxWorkbook looks for.
const QByteArray kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)";
// There are two sheets: Data refers to rId1 and Chart to rId9. Their r:id attribute is found with
// AttributeByLocal(s, "id").
const QByteArray kWorkbook =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Data" sheetId="1" r:id="rId1"/><sheet name="Chart" sheetId="2" r:id="rId9"/></sheets></workbook>)";
// rId1 has an absolute target, which takes the package-root branch of ResolveTarget. rId9 is a
// chartsheet, so Chart never becomes a table. rId3 resolves against xl/ to xl/sharedStrings.xml.
const QByteArray kWorkbookRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet1.xml"/>
<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" Target="chartsheets/sheet1.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
</Relationships>)";
// Shared strings 0 to 2 are "alpha", then "beta" joined from two runs with the phonetic guide
// dropped, then "line\rbreak" from the _x000D_ escape.
const QByteArray kSharedStrings =
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<si><t>alpha</t></si>
<si><r><t>be</t></r><r><rPr><b/></rPr><t>ta</t></r><rPh sb="0" eb="1"><t>PHONETIC</t></rPh></si>
<si><t>line_x000D_break</t></si></sst>)";
// Row 2 is absent. Row 3's cells have no r, so they take columns A and B in turn. D4 is a boolean.
// E4 has only a style and counts as not present. The last row has no r and becomes row 5.
const QByteArray kSheet =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="n"><v>42</v></c></row>
<row r="3"><c t="inlineStr"><is><t>inline &amp; text</t></is></c><c t="s"><v>1</v></c></row>
<row r="4"><c r="B4" t="str"><f>A1&amp;"x"</f><v>formula text</v></c><c r="D4" t="b"><v>1</v></c><c r="E4" s="3"/></row>
<row><c r="A5" t="s"><v>2</v></c></row>
</sheetData></worksheet>)";

// Builds the full package. A test passes its own sheet to put damage or unusual content into the
// one worksheet.
Parts Workbook(const QByteArray& sheet = kSheet) {
  return {{QStringLiteral("_rels/.rels"), kRootRels},
          {QStringLiteral("xl/workbook.xml"), kWorkbook},
          {QStringLiteral("xl/_rels/workbook.xml.rels"), kWorkbookRels},
          {QStringLiteral("xl/sharedStrings.xml"), kSharedStrings},
          {QStringLiteral("xl/worksheets/sheet1.xml"), sheet},
          {QStringLiteral("xl/chartsheets/sheet1.xml"), "<chartsheet/>"}};
}

class XlsxReaderTest : public ::testing::Test {
 protected:
  // Writes the parts into an archive at name inside the temporary folder; ZIP_TRUNCATE replaces
  // any earlier file there.
  QString Zip(const QString& name, const Parts& parts) {
    const QString path = m_dir.filePath(name);
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(z, nullptr);
    for (const auto& [part, bytes] : parts) {
      m_keep.push_back(bytes);  // the archive reads the buffers when it closes
      // A freep of 0 leaves the buffer owned by the caller, which is why m_keep holds it until
      // zip_close has read it.
      zip_source_t* src = zip_source_buffer(z, m_keep.back().constData(), m_keep.back().size(), 0);
      EXPECT_GE(zip_file_add(z, part.toUtf8().constData(), src, ZIP_FL_OVERWRITE), 0);
    }
    EXPECT_EQ(zip_close(z), 0);
    return path;
  }
  QString File(const QString& name, const QByteArray& bytes) {
    return test::WriteFile(m_dir.filePath(name), bytes);
  }
  // Opens the workbook and walks every sheet; the first failure, or Ok.
  static Status Walk(const QString& path) {
    auto db = OpenDatabase(path, kExcel);
    if (!db) return db.status();
    for (const TableDef& t : (*db)->Tables()) {
      auto cursor = (*db)->OpenTable(t.name);
      if (!cursor) return cursor.status();
      (void)(*cursor)->Fields();
      while ((*cursor)->Next())
        for (int f = 0; f < 8; ++f) (void)(*cursor)->FieldText(f);
      // Next() returning false looks the same at a normal end and on failure, so the cursor status
      // tells the two apart.
      if (!(*cursor)->status().ok()) return (*cursor)->status();
    }
    return Status::Ok();
  }

  QTemporaryDir m_dir;
  std::vector<QByteArray> m_keep;
};

TEST_F(XlsxReaderTest, CellsMapToColumnsAndRowsFromA1) {
  auto db = OpenDatabase(Zip(QStringLiteral("book.xlsx"), Workbook()), kExcel);
  ASSERT_TRUE(db.ok()) << db.status().message().toStdString();
  ASSERT_EQ((*db)->Tables().size(), 1u);  // the chart sheet is no table
  EXPECT_EQ((*db)->Tables()[0].name, QStringLiteral("Data"));
  // There are five records because the sheet's last row is 5; the absent row 2 still counts.
  EXPECT_EQ(*(*db)->CountRecords(QStringLiteral("Data")), 5);

  auto cursor = (*db)->OpenTable(QStringLiteral("Data"));
  ASSERT_TRUE(cursor.ok());
  // Columns A to D hold values (E4 only a style): A, B text; C a number, D a boolean.
  std::vector<int> types;
  for (const FieldDef& f : (*cursor)->Fields()) types.push_back(f.type);
  // E4 adds no field because its cell is not present. C and D are double because no cell in those
  // columns holds text.
  EXPECT_EQ(types, (std::vector<int>{kFieldText, kFieldText, kFieldDouble, kFieldDouble}));

  const struct {
    int row;
    int column;
    std::optional<QString> text;
  } cells[] = {
      {0, 0, QStringLiteral("alpha")},
      {0, 2, std::nullopt},  // a number is not text
      {1, 0, std::nullopt},  // a row the sheet leaves out
      {2, 0, QStringLiteral("inline & text")},
      {2, 1, QStringLiteral("beta")},  // runs joined, phonetic guide left out
      {3, 1, QStringLiteral("formula text")},
      {3, 3, std::nullopt},
      {4, 0, QStringLiteral("line\rbreak")},
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(testing::Message() << "r" << c.row << " c" << c.column);
    ASSERT_TRUE((*cursor)->MoveTo(c.row));
    EXPECT_EQ((*cursor)->FieldText(c.column), c.text);
    // ReadFieldText gives an empty string where the cursor gives no text, hence the value_or in
    // the check.
    auto looked = ReadFieldText(**db, QStringLiteral("Data"), c.column, c.row);
    ASSERT_TRUE(looked.ok());
    EXPECT_EQ(*looked, c.text.value_or(QString()));
  }
  // Row 5 is the last row, so one more Next() ends the walk without an error.
  EXPECT_FALSE((*cursor)->Next());
  EXPECT_TRUE((*cursor)->status().ok());
}

TEST_F(XlsxReaderTest, DamagedPackagesFailWithTheirReason) {
  QFile real(test::Fixture(QStringLiteral("xlsx/DataTableCities.xlsx")));
  ASSERT_TRUE(real.open(QIODevice::ReadOnly));
  const QByteArray realBytes = real.readAll();

  // The "repeated" case writes one more cell than this in a single row, to pass the cells-per-row
  // bound.
  const int kMaxCells = 16384;  // one per column, A to XFD
  Parts noWorkbook = Workbook();
  // The root relationships still name xl/workbook.xml, so opening fails at the zip.Has check.
  noWorkbook.erase(QStringLiteral("xl/workbook.xml"));
  Parts noSheet = Workbook();
  // The worksheet relationship remains, so its target is reported missing.
  noSheet.erase(QStringLiteral("xl/worksheets/sheet1.xml"));
  Parts badWorkbook = Workbook();
  // Open tags that never close make the part not well-formed for pugixml.
  badWorkbook[QStringLiteral("xl/workbook.xml")] = "<workbook><sheets>";

  // Each file is named after its case, and the message is expected to carry that name. badstring
  // asks for string 7 when only three exist. order puts row 2 after row 5. ref "1A" has no leading
  // letters. nested opens a row inside a cell. repeated places 16385 cells at A1. unclosed stops
  // inside row 1's text.
  const struct {
    const char* name;
    QString path;
    const char* reason;
  } cases[] = {
      {"empty", File(QStringLiteral("empty.xlsx"), QByteArray()), "the file is empty"},
      {"cut", File(QStringLiteral("cut.xlsx"), realBytes.left(realBytes.size() / 2)), "not a readable zip"},
      {"text", File(QStringLiteral("text.xlsx"), QByteArray("PK\x03\x04 but no zip", 15)),
       "not a readable zip"},
      {"noworkbook", Zip(QStringLiteral("noworkbook.xlsx"), noWorkbook), "no workbook part"},
      {"nosheet", Zip(QStringLiteral("nosheet.xlsx"), noSheet), "is missing"},
      {"badxml", Zip(QStringLiteral("badxml.xlsx"), badWorkbook), "not well-formed"},
      {"badstring",
       Zip(QStringLiteral("badstring.xlsx"),
           Workbook(
               R"(<worksheet><sheetData><row r="1"><c t="s"><v>7</v></c></row></sheetData></worksheet>)")),
       "shared string 7"},
      {"order",
       Zip(QStringLiteral("order.xlsx"),
           Workbook(R"(<worksheet><sheetData><row r="5"/><row r="2"/></sheetData></worksheet>)")),
       "out of order"},
      {"ref",
       Zip(QStringLiteral("ref.xlsx"),
           Workbook(
               R"(<worksheet><sheetData><row r="1"><c r="1A"><v>1</v></c></row></sheetData></worksheet>)")),
       "bad cell reference"},
      {"nested",
       Zip(QStringLiteral("nested.xlsx"),
           Workbook(
               R"(<worksheet><sheetData><row r="1"><c t="s"><v>0</v><row r="2"/></c></row></sheetData></worksheet>)")),
       "inside row 1"},
      {"repeated",
       Zip(QStringLiteral("repeated.xlsx"),
           Workbook("<worksheet><sheetData><row r=\"1\">" +
                    QByteArray("<c r=\"A1\"><v>1</v></c>").repeated(kMaxCells + 1) +
                    "</row></sheetData></worksheet>")),
       "more cells than"},
      {"unclosed",
       Zip(QStringLiteral("unclosed.xlsx"),
           Workbook(R"(<worksheet><sheetData><row r="1"><c t="inlineStr"><is><t>x)")),
       "inside row 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Status s = Walk(c.path);
    // Every case, the empty file included, is expected to fail as Corrupt rather than as some
    // other kind.
    EXPECT_EQ(s.kind(), ErrorKind::Corrupt);
    EXPECT_TRUE(s.message().contains(QLatin1String(c.reason))) << s.message().toStdString();
    EXPECT_TRUE(s.message().contains(QLatin1String(c.name))) << s.message().toStdString();
  }
}

TEST_F(XlsxReaderTest, CorruptCompressedDataIsCaught) {
  // Same-length damage inside a stored sheet: the CRC check reports it.
  Parts parts = Workbook();
  const QString path = Zip(QStringLiteral("crc.xlsx"), parts);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  // The bytes flipped lie a short way past the entry's name in the archive.
  const qsizetype at = bytes.indexOf("xl/worksheets/sheet1.xml");
  ASSERT_GT(at, 0);
  // The XOR keeps the file the same length, so only a check of the entry's contents can notice the
  // change.
  for (qsizetype i = at + 40; i < at + 60; ++i) bytes[i] = char(bytes[i] ^ 0x5A);
  f.seek(0);
  f.write(bytes);
  f.close();
  const Status s = Walk(path);
  EXPECT_EQ(s.kind(), ErrorKind::Corrupt);
  EXPECT_FALSE(s.message().isEmpty());
}

TEST_F(XlsxReaderTest, ZipBombsAndDeepNestingAreRefused) {
  // Shared strings that inflate past their bound (64 MB) from a small archive.
  QByteArray bomb = "<sst>";
  const QByteArray item = "<si><t>" + QByteArray(1000, 'a') + "</t></si>";
  while (bomb.size() < (65 << 20)) bomb += item;
  bomb += "</sst>";
  Parts strings = Workbook();
  strings[QStringLiteral("xl/sharedStrings.xml")] = bomb;
  const QString bombPath = Zip(QStringLiteral("bomb.xlsx"), strings);
  EXPECT_LT(QFileInfo(bombPath).size(), 2 << 20);
  // Once zip_close has read the buffers, clearing the source and m_keep gives back the 65 MB
  // before the walk.
  bomb.clear();
  m_keep.clear();
  Status s = Walk(bombPath);
  EXPECT_TRUE(s.message().contains(QLatin1String("inflates beyond"))) << s.message().toStdString();

  // A workbook part full of nothing, past its 16 MB bound.
  Parts padded = Workbook();
  // 17 MB of spaces passes the 16 MB bound on small parts, yet it compresses to very little.
  padded[QStringLiteral("xl/workbook.xml")] = kWorkbook + QByteArray(17 << 20, ' ');
  s = Walk(Zip(QStringLiteral("padded.xlsx"), padded));
  EXPECT_TRUE(s.message().contains(QLatin1String("inflates beyond"))) << s.message().toStdString();

  // Nesting far deeper than any workbook needs, in a sheet and in the workbook.
  const int depth = 100000;
  const QByteArray deep = "<worksheet><sheetData><row r=\"1\">" + QByteArray("<x>").repeated(depth) +
                          QByteArray("</x>").repeated(depth) + "</row></sheetData></worksheet>";
  s = Walk(Zip(QStringLiteral("deepsheet.xlsx"), Workbook(deep)));
  EXPECT_TRUE(s.message().contains(QLatin1String("nested deeper"))) << s.message().toStdString();
  Parts deepBook = Workbook();
  deepBook[QStringLiteral("xl/workbook.xml")] =
      "<workbook>" + QByteArray("<x>").repeated(depth) + QByteArray("</x>").repeated(depth) + "</workbook>";
  s = Walk(Zip(QStringLiteral("deepbook.xlsx"), deepBook));
  EXPECT_TRUE(s.message().contains(QLatin1String("nested deeper"))) << s.message().toStdString();
}

}  // namespace
}  // namespace tavik
