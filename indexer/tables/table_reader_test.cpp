// The table interface on real files written by other programs (the shared
// fixtures and their manifest): every distinctive word is found at its table,
// field and row, by the phrase search's lookup and by a plain walk alike, in
// text or memo fields; tables, row counts and connect strings behave as index
// creation expects.
#include "indexer/tables/table_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/testsupport/test_support.h"

namespace tavik {
namespace {

// An empty connect string picks the Access reader.
const QString kAccess;
const QString kExcel = QString::fromLatin1(kExcelConnect);
// One string per ISAM family is enough here; ConnectStringsPickTheReader opens the fixtures with
// all nine.
const QString kDbase = QStringLiteral("dBASE III;");
const QString kParadox = QStringLiteral("Paradox 3.x;");

// One expected value at a table, field ordinal and 0-based row. connect refers to the
// namespace-scope strings above. They are defined earlier in this file, so they are initialized
// before kLocated.
struct Located {
  const char* path;  // under the fixtures folder; a directory for dBASE and Paradox
  const QString& connect;
  const char* table;
  // An index into the cursor's Fields(); for a sheet, the column counted from A.
  int field;
  // 0-based row, as MoveTo and ReadFieldText take it.
  qint64 record;
  // Matched with contains, so part of the value is enough.
  const char* expected;  // a part of the value
};

// From the fixtures' manifest (Access, dBASE and Paradox as table/cN/rM;
// sheets as (rM,cN) from cell A1).
const Located kLocated[] = {
    {"access/test2V1997.mdb", kAccess, "MSP_PROJECTS", 1, 0, "Project1"},
    {"access/test2V1997.mdb", kAccess, "MSP_PROJECTS", 38, 0, "Project1"},
    {"access/test2V1997.mdb", kAccess, "MSP_PROJECTS", 2, 0, "Jon Iles this is a a vawesrasoih"},
    {"access/test2V1997.mdb", kAccess, "MSP_PROJECTS", 9, 0, "£"},
    {"access/test2V1997.mdb", kAccess, "MSP_PROJECTS", 29, 0, "Standard"},
    {"access/test2V1997.mdb", kAccess, "MSP_PROJECTS", 63, 0, "Z:\\temp\\Project1.mpd"},
    {"access/testUnicodeCompV2003.mdb", kAccess, "Table", 1, 0, "only ascii chars"},
    {"access/testUnicodeCompV2003.mdb", kAccess, "Table", 1, 1, "ääkkösiä"},
    {"access/testUnicodeCompV2003.mdb", kAccess, "Table", 1, 2, "Мир"},
    {"access/testUnicodeCompV2003.mdb", kAccess, "Table", 1, 3, "ϰαὶ τότ' ἐγὼ Κύϰλωπα"},
    {"access/testUnicodeCompV2003.mdb", kAccess, "Table", 1, 4, "漢字仮名交じり文"},
    {"access/testUnicodeCompV2003.mdb", kAccess, "Table", 1, 6, "ümlaut"},
    {"access/testAccess2_2002-2003.mdb", kAccess, "Table1", 1, 0, "the quick"},
    {"access/testAccess2_2002-2003.mdb", kAccess, "Table1", 6, 0, "red and brown"},
    {"access/testAccess2_2002-2003.mdb", kAccess, "Table1", 7, 0, "<div><strong>fox</strong> jumped</div>"},
    {"access/testAccess2_2002-2003.mdb", kAccess, "Table1", 8, 0, "italic"},
    {"access/testAccess2_2002-2003.mdb", kAccess, "Table1", 1, 1, "普林斯顿大学"},
    {"access/testAccess2_2002-2003.mdb", kAccess, "Table1", 10, 0, "#http://tika.apach.org#"},
    {"access/complexDataTestV2007.accdb", kAccess, "Table1", 0, 0, "row1"},
    {"access/complexDataTestV2007.accdb", kAccess, "Table1", 0, 3, "row4"},
    {"access/complexDataTestV2007.accdb", kAccess, "Table1", 2, 1, "row2-memo"},
    {"access/complexDataTestV2007.accdb", kAccess, "Table1", 3, 1, "row2-memo"},
    {"access/complexDataTestV2007.accdb", kAccess, "Table1", 2, 2, "row3-memo"},
    {"access/complexDataTestV2007.accdb", kAccess, "Table1", 3, 2, "row3-memo-again"},
    {"access/complexDataTestV2007.accdb", kAccess, "Table1", 2, 3, "row4-memo"},
    {"access/complexDataTestV2007.accdb", kAccess, "Table1", 3, 3, "row4-memo"},
    {"xls/test2.xls", kExcel, "Sheet1", 4, 1, "Plugger"},
    {"xls/test2.xls", kExcel, "Sheet1", 1, 10, "cette ligne est écrite en français"},
    {"xls/test2.xls", kExcel, "Sheet1", 2, 8, "┌──┐"},
    {"xls/test2.xls", kExcel, "Sheet1", 1, 12, "horizontally merged cell"},
    {"xls/test2.xls", kExcel, "Sheet1", 1, 22, "\"doubly quoted string\""},
    {"xls/test2.xls", kExcel, "Sheet1", 2, 23, "The quick brown fox"},  // a formula's last value
    {"xls/chinese-provinces.xls", kExcel, "provinces", 1, 1, "安徽省"},
    {"xls/chinese-provinces.xls", kExcel, "provinces", 1, 2, "北京市"},
    {"xls/chinese-provinces.xls", kExcel, "provinces", 1, 3, "重庆市"},
    {"xls/chinese-provinces.xls", kExcel, "provinces", 0, 3, "Chongqing"},
    {"xls/chinese-provinces.xls", kExcel, "provinces", 0, 0, "Provinces in China"},
    {"xls/testEXCEL_95.xls", kExcel, "Feuil1", 0, 0, "Sample Excel Worksheet - Numbers and their Squares"},
    {"xls/testEXCEL_95.xls", kExcel, "Feuil1", 2, 3, "Square"},
    {"xls/testEXCEL_95.xls", kExcel, "Feuil1", 4, 3, "Formatted"},
    {"xls/testEXCEL_95.xls", kExcel, "Feuil1", 0, 21,
     "Written and saved in Microsoft Excel X for Mac Service Release 1.\n"},
    {"xls/biff5-label-records.xls", kExcel, "worksheet1", 0, 0, "Table for Time Range: 21/01/2017"},
    {"xls/biff5-label-records.xls", kExcel, "worksheet1", 0, 1, "Initial Data"},
    {"xls/biff5-label-records.xls", kExcel, "worksheet1", 2, 2, "AUBURN SW AQS CO 1h average [ppm]"},
    {"xls/biff5-label-records.xls", kExcel, "worksheet1", 3, 2, "AUBURN SW AQS HUMID 1h average [%]"},
    {"xls/biff5-label-records.xls", kExcel, "worksheet1", 2, 16, "--"},
    {"xls/biff5-label-records.xls", kExcel, "worksheet1", 0, 16, "21/01/2017"},
    {"xlsx/DataTableCities.xlsx", kExcel, "Table", 2, 5, "São Paulo, Brazil"},
    {"xlsx/DataTableCities.xlsx", kExcel, "PivotTable", 1, 13, "São Paulo, Brazil"},
    {"xlsx/DataTableCities.xlsx", kExcel, "Table", 8, 10, "Longyearbyen, Svalbard"},
    {"xlsx/DataTableCities.xlsx", kExcel, "Table", 8, 2, "Pyongyang, North Korea"},
    {"xlsx/DataTableCities.xlsx", kExcel, "PivotTable", 1, 17, "Grand Total"},
    {"xlsx/DataTableCities.xlsx", kExcel, "Formula", 3, 2,
     "Total city proper population in world's 12 largest cities"},
    {"xlsx/right-to-left.xlsx", kExcel, "English", 0, 3, "Hebrew and Arabic"},
    {"xlsx/right-to-left.xlsx", kExcel, "عربى", 0, 0, "نص"},
    {"xlsx/right-to-left.xlsx", kExcel, "عربى", 0, 3, " עִבְרִית and اَلْعَرَبِيَّةُ"},
    {"dbf", kDbase, "dbase_03", 6, 7, "Plugged"},
    {"dbf", kDbase, "dbase_03", 6, 13, "Plugged"},
    {"dbf", kDbase, "dbase_03", 17, 0, "Driveway"},
    {"dbf", kDbase, "dbase_03", 13, 13, "GeoXT"},
    {"dbf", kDbase, "dbase_03", 0, 7, "05071219"},
    {"dbf", kDbase, "dbase_03", 2, 0, "circular"},
    {"dbf", kDbase, "dbase_83", 6, 4, "Checkerbites"},
    {"dbf", kDbase, "dbase_83", 6, 8, "Dresden Stollen"},
    {"dbf", kDbase, "dbase_83", 11, 8, "Dresden"},
    {"dbf", kDbase, "dbase_83", 11, 7, "heirloom"},
    {"dbf", kDbase, "dbase_83", 11, 1, "Tahitian Pineapple"},
    {"dbf", kDbase, "dbase_83", 6, 10, "Trufflecots"},
    {"dbf", kDbase, "dbase_83", 11, 17, "Trufflecots"},
    {"dbf", kDbase, "dbase_83", 11, 34, "Trufflecots"},
    // No language driver: the DOS code page, where byte 0x8A is 'è'.
    {"dbf", kDbase, "dbase_83", 11, 24, "Raspberry Crème"},
    {"dbf", kDbase, "dbase_8b", 5, 2, "Thierd memo"},
    {"dbf", kDbase, "dbase_8b", 5, 6, "Seventh memo"},
    {"dbf", kDbase, "dbase_8b", 0, 9, "Ten records stored in this database"},
    {"dbf", kDbase, "dbase_30", 5, 0, "Ear & Ernie Wedding 1942"},
    {"dbf", kDbase, "dbase_30", 68, 8, "Tinrye is a negative image"},
    {"dbf", kDbase, "dbase_30", 24, 27, "Pig Iron"},
    {"dbf", kDbase, "dbase_30", 99, 0, "Bouquets"},
    {"dbf", kDbase, "dbase_30", 99, 16, "Bouquets"},
    {"dbf", kDbase, "dbase_30", 110, 33, "Bob is Testing"},
    {"dbf", kDbase, "dbase_30", 111, 33, "Bob is Testing"},
    {"dbf", kDbase, "dbase_30", 77, 23, "Luzon"},
    {"dbf", kDbase, "dbase_30", 110, 23, "Japanese Plane at Luzon Airfield"},
    {"dbf", kDbase, "cp1251", 1, 0, "амбулаторно-поликлиническое"},
    {"dbf", kDbase, "cp1251", 1, 1, "больничное"},
    {"dbf", kDbase, "cp1251", 1, 2, "НИИ"},
    {"dbf", kDbase, "cp1251", 1, 3, "образовательное медицинское учреждение"},
    {"paradox", kParadox, "TypSammlung", 0, 0, "AAA Irgendein Text"},
    {"paradox", kParadox, "TypSammlung", 0, 2, "Fünfter Datensatz"},
    {"paradox", kParadox, "TypSammlung", 0, 3, "Null-Werte"},
    {"paradox", kParadox, "TypSammlung", 0, 4, "Zweite Zeile"},
    {"paradox", kParadox, "TypSammlung", 9, 2, "Dies ist eine Memo im 'Fünften Datensat'"},
    {"paradox", kParadox, "HERCULES", 0, 0, "CUSTTF_HEADER"},
    {"paradox", kParadox, "HERCULES", 1, 0, "EMail Address"},
    {"paradox", kParadox, "HERCULES", 1, 3, "Enthusiasts"},
    {"paradox", kParadox, "HERCULES", 1, 9, "Enthusiasts"},
    {"paradox", kParadox, "HERCULES", 1, 18, "Enthusiasts"},
    {"paradox", kParadox, "HERCULES", 1, 19, "Enthusiasts"},
    {"paradox", kParadox, "HERCULES", 1, 15, "Paradox 9"},
    {"paradox", kParadox, "HERCULES", 1, 17, "Customer Query Demo"},
    {"paradox", kParadox, "FILMS", 1, 18, "Casablanca"},
    {"paradox", kParadox, "FILMS", 3, 25, "A.Schwarzenegger"},
    {"paradox", kParadox, "FILMS", 3, 12, "Julia Child"},
    {"paradox", kParadox, "FILMS", 3, 26, "Julia Child"},
    {"paradox", kParadox, "FILMS", 1, 11, "Raiders Of The Lost Ark"},
    {"paradox", kParadox, "FILMS", 1, 30, "Gunga Din"},
};

// Records a non-fatal failure with the fixture path and the reason, then returns null so the
// calling loop can go on to the next case.
std::unique_ptr<TableDatabase> Open(const QString& relative, const QString& connect) {
  auto db = OpenDatabase(test::Fixture(relative), connect);
  EXPECT_TRUE(db.ok()) << relative.toStdString() << ": " << db.status().message().toStdString();
  return db.ok() ? std::move(*db) : nullptr;
}

// Each value is reached two ways: by ReadFieldText (a fresh cursor moved with MoveTo) and by a
// second cursor advanced with plain Next calls. The test requires both to give the same text,
// which checks MoveTo's skip arithmetic against a straight walk.
TEST(TableReaderTest, FindsEveryManifestWordAtItsFieldAndRow) {
  for (const Located& c : kLocated) {
    SCOPED_TRACE(std::string(c.path) + " " + c.table + " c" + std::to_string(c.field) + " r" +
                 std::to_string(c.record));
    auto db = Open(QString::fromUtf8(c.path), c.connect);
    // The failure to open was already reported by Open.
    if (!db) continue;
    const QString table = QString::fromUtf8(c.table);
    const QString expected = QString::fromUtf8(c.expected);

    auto text = ReadFieldText(*db, table, c.field, c.record);
    // An ASSERT inside the loop ends the whole test at the first failed lookup, so later cases are
    // not run.
    ASSERT_TRUE(text.ok()) << text.status().message().toStdString();
    EXPECT_TRUE(text->contains(expected)) << text->toStdString();

    // A walk from the start reaches the same value, in a field that is indexed.
    auto cursor = db->OpenTable(table);
    ASSERT_TRUE(cursor.ok()) << cursor.status().message().toStdString();
    const auto& fields = (*cursor)->Fields();
    // Guards the index into fields before HoldsText reads it.
    ASSERT_LT(c.field, int(fields.size()));
    // Every manifest word must lie in a text or memo field, the only kinds that hold words.
    EXPECT_TRUE(fields[c.field].HoldsText()) << "type " << fields[c.field].type;
    // Calls Next record + 1 times, landing on row `record`: record 0 needs one call, record 18
    // needs nineteen.
    for (qint64 r = 0; r <= c.record; ++r)
      ASSERT_TRUE((*cursor)->Next()) << (*cursor)->status().message().toStdString();
    // value_or("") mirrors ReadFieldText, which turns a null value into "".
    EXPECT_EQ((*cursor)->FieldText(c.field).value_or(QString()), *text);
    // Checked after the read, because a value that cannot be read gives nullopt and only the
    // status tells that apart from a null.
    EXPECT_TRUE((*cursor)->status().ok());
  }
}

// The row count as CountRecords walks it and the field count as Fields() reports it, for one
// table.
struct Shape {
  const char* path;
  const QString& connect;
  const char* table;
  qint64 rows;
  int fields;
};

// For sheets, the field count is the number of columns from A (see Fields), and the row count is
// the rows the cursor yields.
const Shape kShapes[] = {
    {"access/test2V1997.mdb", kAccess, "MSP_PROJECTS", 1, 74},
    {"access/testUnicodeCompV2003.mdb", kAccess, "Table", 8, 2},
    {"access/testAccess2_2002-2003.mdb", kAccess, "Table1", 2, 11},
    {"access/testAccess2_2002-2003.mdb", kAccess, "Table2", 1, 2},
    {"access/complexDataTestV2007.accdb", kAccess, "Table1", 4, 6},
    {"xls/test2.xls", kExcel, "Sheet1", 24, 11},
    {"xls/test2.xls", kExcel, "Sheet2", 0, 0},  // empty: no rows although it declares some
    {"xls/chinese-provinces.xls", kExcel, "provinces", 4, 2},
    {"xls/testEXCEL_95.xls", kExcel, "Feuil1", 22, 5},
    {"xls/biff5-label-records.xls", kExcel, "worksheet1", 17, 4},
    {"xlsx/DataTableCities.xlsx", kExcel, "Formula", 9, 4},
    {"xlsx/DataTableCities.xlsx", kExcel, "Table", 15, 12},
    {"xlsx/DataTableCities.xlsx", kExcel, "PivotTable", 18, 5},
    {"xlsx/right-to-left.xlsx", kExcel, "English", 4, 1},
    {"dbf", kDbase, "dbase_03", 14, 31},
    {"dbf", kDbase, "dbase_83", 67, 15},
    {"dbf", kDbase, "dbase_8b", 10, 6},
    {"dbf", kDbase, "dbase_30", 34, 145},
    {"dbf", kDbase, "cp1251", 4, 2},
    {"paradox", kParadox, "TypSammlung", 5, 14},
    {"paradox", kParadox, "HERCULES", 20, 2},
    {"paradox", kParadox, "FILMS", 36, 9},
};

// CountRecords opens and walks its own cursor, so a second OpenTable is needed to read the field
// list.
TEST(TableReaderTest, CountsRowsAndFieldsOfEveryTable) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(std::string(s.path) + " " + s.table);
    auto db = Open(QString::fromUtf8(s.path), s.connect);
    if (!db) continue;
    auto rows = db->CountRecords(QString::fromUtf8(s.table));
    ASSERT_TRUE(rows.ok()) << rows.status().message().toStdString();
    EXPECT_EQ(*rows, s.rows);
    auto cursor = db->OpenTable(QString::fromUtf8(s.table));
    ASSERT_TRUE(cursor.ok());
    EXPECT_EQ(int((*cursor)->Fields().size()), s.fields);
  }
}

// Keeps the order of Tables(), so comparing with an expected list also checks that order: catalog
// order, sheet order, or sorted names for a directory.
QStringList UserTables(const TableDatabase& db) {
  QStringList names;
  for (const TableDef& t : db.Tables())
    if (!t.system) names << t.name;
  return names;
}

// Each case lists the non-system tables in their expected order; system tables may also be present
// in Tables() beside them.
TEST(TableReaderTest, ListsTablesWithSystemFlagAndModificationTime) {
  const struct {
    const char* path;
    const QString& connect;
    QStringList user;
  } cases[] = {
      {"access/test2V1997.mdb", kAccess, {QStringLiteral("MSP_PROJECTS")}},
      {"access/testAccess2_2002-2003.mdb", kAccess, {QStringLiteral("Table1"), QStringLiteral("Table2")}},
      {"access/complexDataTestV2007.accdb", kAccess, {QStringLiteral("Table1")}},
      {"xls/test2.xls",
       kExcel,
       {QStringLiteral("Sheet1"), QStringLiteral("Sheet2"), QStringLiteral("Sheet3")}},
      {"xlsx/right-to-left.xlsx", kExcel, {QStringLiteral("English"), QStringLiteral("عربى")}},
      {"dbf",
       kDbase,
       {QStringLiteral("cp1251"), QStringLiteral("dbase_03"), QStringLiteral("dbase_30"),
        QStringLiteral("dbase_83"), QStringLiteral("dbase_8b")}},
      {"paradox",
       kParadox,
       {QStringLiteral("FILMS"), QStringLiteral("HERCULES"), QStringLiteral("TypSammlung")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto db = Open(QString::fromUtf8(c.path), c.connect);
    if (!db) continue;
    // QStringList equality checks the names and their order together.
    EXPECT_EQ(UserTables(*db), c.user);
    for (const TableDef& t : db->Tables()) {
      // Applies to every table, system tables included.
      EXPECT_TRUE(t.lastUpdated.isValid()) << t.name.toStdString();
      // Access system objects are flagged by name or by their catalog flags.
      if (t.name.startsWith(QLatin1String("MSys")) || t.name.startsWith(QLatin1String("f_"))) {
        EXPECT_TRUE(t.system) << t.name.toStdString();
      }
    }
  }
  // A directory's source path ends in "/" whatever it was opened with.
  auto dir = Open(QStringLiteral("dbf"), kDbase);
  ASSERT_TRUE(dir);
  // Path() is the path the database was opened with, which a directory reader stores with a
  // trailing "/".
  EXPECT_TRUE(dir->Path().endsWith(u'/'));
  // Table names are looked up exactly first, then ignoring case.
  EXPECT_NE(dir->FindTable(QStringLiteral("DBASE_03")), nullptr);
}

// What the libraries (or the formats) do not give, pinned so a change shows.
TEST(TableReaderTest, PinsValuesTheReadersCannotGive) {
  // Comments are not cell values: A3 of a sheet gives its own text only.
  auto xlsx = Open(QStringLiteral("xlsx/right-to-left.xlsx"), kExcel);
  ASSERT_TRUE(xlsx);
  // Ordinal 0 is column A and row 2 is the third row, so this reads cell A3.
  EXPECT_EQ(ReadFieldText(*xlsx, QStringLiteral("English"), 0, 2).value_or(QString()),
            QStringLiteral("cell with comment"));
  // A dBASE IV memo ends where its block's length says; the bytes "mo" after
  // it are left over in the block ("Eigth memomo" when read to the 0x1F mark).
  auto dbf = Open(QStringLiteral("dbf"), kDbase);
  ASSERT_TRUE(dbf);
  // Field 5 of row 7 of dbase_8b, a memo read through the .dbt file.
  EXPECT_EQ(ReadFieldText(*dbf, QStringLiteral("dbase_8b"), 5, 7).value_or(QString()),
            QStringLiteral("Eigth memo"));
  // Complex Access columns (attachments, multi-value) hold no text here.
  auto accdb = Open(QStringLiteral("access/complexDataTestV2007.accdb"), kAccess);
  ASSERT_TRUE(accdb);
  auto cursor = accdb->OpenTable(QStringLiteral("Table1"));
  ASSERT_TRUE(cursor.ok());
  // Ordinal 5 is the last of the six fields kShapes gives for this table.
  EXPECT_FALSE((*cursor)->Fields()[5].HoldsText());
}

// Covers both directions: each ISAM string reads only its family's files, and a string outside the
// list is refused.
TEST(TableReaderTest, ConnectStringsPickTheReader) {
  // Every dBASE and FoxPro string reads the .dbf tables, every Paradox one the .db tables.
  for (const QString& connect : IsamConnectStrings()) {
    SCOPED_TRACE(connect.toStdString());
    const bool paradox = connect.startsWith(QLatin1String("Paradox"));
    auto db = Open(paradox ? QStringLiteral("paradox") : QStringLiteral("dbf"), connect);
    ASSERT_TRUE(db);
    // Three .db tables in the Paradox fixture and five .dbf tables in the dBASE one, the same
    // names the previous test lists.
    EXPECT_EQ(db->Tables().size(), paradox ? 3u : 5u);
  }
  EXPECT_EQ(IsamConnectStrings().first(), QStringLiteral("dBASE III;"));
  // Nine strings: three each for dBASE, Paradox and FoxPro.
  EXPECT_EQ(IsamConnectStrings().size(), 9);
  // A directory without tables of that kind is a database with no tables.
  auto none = Open(QStringLiteral("paradox"), kDbase);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->Tables().empty());

  // This string matches none of the nine, so KindOfConnect gives Unknown and the result is Invalid
  // without any reader being tried.
  auto unknown = OpenDatabase(test::Fixture(QStringLiteral("dbf")), QStringLiteral("Lotus 1-2-3;"));
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.status().kind(), ErrorKind::Invalid);

  // A workbook is recognised by its content: a zip workbook named .xls opens.
  QTemporaryDir tmp;
  // Only the name changes. LooksLikeZip reads the first four bytes, sees the zip signature and
  // picks the .xlsx reader, so the three sheets of the original are found.
  const QString renamed = tmp.filePath(QStringLiteral("cities.xls"));
  ASSERT_TRUE(QFile::copy(test::Fixture(QStringLiteral("xlsx/DataTableCities.xlsx")), renamed));
  auto book = OpenDatabase(renamed, kExcel);
  ASSERT_TRUE(book.ok()) << book.status().message().toStdString();
  EXPECT_EQ((*book)->Tables().size(), 3u);
}

// A directory is opened as the first type that reads any of its tables, whatever
// stands before that table; its tables' files are found by the table's name.
TEST(TableReaderTest, ADirectoryIsOpenedByAnyTableItCanRead) {
  // Bytes of no table format, written under table suffixes so that the readers list the files but
  // fail to read them.
  const QByteArray junk("not a table at all, only text\n");
  const auto copy = [](const QString& from, const QString& dir) {
    EXPECT_TRUE(QFile::copy(test::Fixture(from), dir + QFileInfo(from).fileName())) << from.toStdString();
  };
  const struct {
    const char* name;
    QStringList fixtures;  // copied in
    QStringList broken;    // written as junk
    // For each case, the connect string OpenTableDirectory must report.
    const char* connect;   // nullptr: no type reads it
  } cases[] = {
      {"a broken first table",
       {QStringLiteral("dbf/dbase_8b.dbf"), QStringLiteral("dbf/dbase_8b.dbt")},
       {QStringLiteral("aaa.dbf")},
       "dBASE III;"},
      {"broken dBASE tables beside Paradox ones",
       {QStringLiteral("paradox/FILMS.DB")},
       {QStringLiteral("aaa.dbf"), QStringLiteral("zzz.dbf")},
       "Paradox 3.x;"},
      {"only broken tables", {}, {QStringLiteral("aaa.dbf"), QStringLiteral("bbb.db")}, nullptr},
      {"no tables", {}, {QStringLiteral("notes.txt")}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir tmp;
    const QString dir = tmp.path() + u'/';
    for (const QString& f : c.fixtures) copy(f, dir);
    for (const QString& b : c.broken) test::WriteFile(dir + b, junk);
    // Case 1: aaa.dbf sorts before dbase_8b and fails, but ReadsAnyTable moves on, so "dBASE III;"
    // is chosen. Case 2: every dBASE and FoxPro string sees only the two junk .dbf files; "Paradox
    // 3.x;" is the first Paradox string and reads FILMS. Cases 3 and 4: no string reads a table,
    // so the result is NotFound.
    Result<TableDirectory> opened = OpenTableDirectory(dir);
    if (!c.connect) {
      EXPECT_EQ(opened.status().kind(), ErrorKind::NotFound);
      continue;
    }
    ASSERT_TRUE(opened.ok()) << opened.status().message().toStdString();
    EXPECT_EQ(opened->connect, QString::fromLatin1(c.connect));
    // The returned database is the one that passed the check, not a fresh open.
    EXPECT_TRUE(ReadsAnyTable(*opened->database));
  }

  // The files of a table: the table file and its memo file, matched ignoring case.
  const QString dbf = test::Fixture(QStringLiteral("dbf")) + u'/';
  const QString paradox = test::Fixture(QStringLiteral("paradox")) + u'/';
  const QString xls = test::Fixture(QStringLiteral("xls/test2.xls"));
  const struct {
    QString database;
    const char* table;
    // The expected files, the table file before its memo file.
    QStringList files;
  } files[] = {
      {dbf, "dbase_8b", {dbf + QStringLiteral("dbase_8b.dbf"), dbf + QStringLiteral("dbase_8b.dbt")}},
      {dbf, "DBASE_30", {dbf + QStringLiteral("dbase_30.dbf"), dbf + QStringLiteral("dbase_30.fpt")}},
      {dbf, "dbase_03", {dbf + QStringLiteral("dbase_03.dbf")}},
      {paradox,
       "HERCULES",
       {paradox + QStringLiteral("HERCULES.DB"), paradox + QStringLiteral("HERCULES.MB")}},
      {dbf, "gone", {}},
      {xls, "Sheet1", {xls}},
      {dbf + QStringLiteral("gone.xls"), "Sheet1", {}},
  };
  // "DBASE_30" finds dbase_30.dbf only on the case-insensitive pass, with its .fpt memo. dbase_03
  // has no memo file, so it gives one file. "gone" matches no .dbf or .db file, so it gives none.
  // A workbook path gives itself, and a workbook path that does not exist gives nothing.
  for (const auto& f : files) {
    SCOPED_TRACE(f.table);
    EXPECT_EQ(TableFiles(f.database, QString::fromLatin1(f.table)), f.files);
  }
}

TEST(TableReaderTest, MovingAndLookingUpOutsideTheTableFails) {
  auto db = Open(QStringLiteral("paradox"), kParadox);
  ASSERT_TRUE(db);
  // FILMS has 36 rows (see kShapes), rows 0 to 35, so row 36 is one past the end: MoveTo fails
  // without a failed status, which gives NotFound with the table's name.
  auto past = ReadFieldText(*db, QStringLiteral("FILMS"), 1, 36);
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.status().kind(), ErrorKind::NotFound);
  EXPECT_TRUE(past.status().message().contains(QLatin1String("FILMS")));
  // Failure comes from OpenTable, since no table has that name.
  EXPECT_EQ(ReadFieldText(*db, QStringLiteral("NOSUCH"), 0, 0).status().kind(), ErrorKind::NotFound);
  // A negative ordinal is refused as Invalid before the table is opened.
  EXPECT_EQ(ReadFieldText(*db, QStringLiteral("FILMS"), -1, 0).status().kind(), ErrorKind::Invalid);
  // A number field holds no text: "" rather than a failure.
  EXPECT_EQ(ReadFieldText(*db, QStringLiteral("FILMS"), 2, 0).value_or(QStringLiteral("?")), QString());

  // A cursor only moves forward.
  auto cursor = db->OpenTable(QStringLiteral("FILMS"));
  ASSERT_TRUE(cursor.ok());
  // Before the first Next there is no current row, so the position is -1 and no field has a value.
  EXPECT_EQ((*cursor)->Position(), -1);
  EXPECT_FALSE((*cursor)->FieldText(1).has_value());
  // From -1, eighteen rows are skipped and row 18 is read.
  ASSERT_TRUE((*cursor)->MoveTo(18));
  EXPECT_EQ((*cursor)->FieldText(1).value_or(QString()), QStringLiteral("Casablanca"));
  // 3 is behind the current row 18, so MoveTo refuses without failing the cursor. The next call,
  // already at 18, returns true without reading, and the status stays ok.
  EXPECT_FALSE((*cursor)->MoveTo(3));
  EXPECT_TRUE((*cursor)->MoveTo(18));
  EXPECT_TRUE((*cursor)->status().ok());
}

}  // namespace
}  // namespace tavik
