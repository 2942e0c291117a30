// Indexing the folder of real sample files finds the distinctive words its
// MANIFEST lists, each at the listed (table, field, record) location: Access,
// Excel, dBASE and Paradox tables, and documents of every kind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "indexer/testsupport/index_harness.h"
#include "text/word_extraction.h"

namespace tavik::test {
namespace {

// One expected hit: the word text and where it must be found. Every document entry uses field 0
// and record 0.
struct Expected {
  const char* source;  // relative to the fixtures; a directory (ending in "/") for ISAM tables
  const char* table;   // nullptr for a document
  int field;
  int record;
  const char* text;
};

// The ISAM folders "dbf/" and "paradox/" hold several tables each. Their entries differ only by
// table name, so each table is checked under the same directory source.
const Expected kExpected[] = {
    {"access/test2V1997.mdb", "MSP_PROJECTS", 1, 0, "Project1"},
    {"access/test2V1997.mdb", "MSP_PROJECTS", 2, 0, "vawesrasoih"},
    {"access/test2V1997.mdb", "MSP_PROJECTS", 29, 0, "Standard"},
    {"access/testUnicodeCompV2003.mdb", "Table", 1, 1, "ääkkösiä"},
    {"access/testUnicodeCompV2003.mdb", "Table", 1, 2, "Мир"},
    {"access/testUnicodeCompV2003.mdb", "Table", 1, 4, "漢字仮名交じり文"},
    {"access/testAccess2_2002-2003.mdb", "Table1", 1, 0, "quick"},
    {"access/testAccess2_2002-2003.mdb", "Table1", 6, 0, "brown"},
    {"access/testAccess2_2002-2003.mdb", "Table1", 1, 1, "普林斯顿大学"},
    {"access/complexDataTestV2007.accdb", "Table1", 0, 0, "row1"},
    {"access/complexDataTestV2007.accdb", "Table1", 3, 2, "row3-memo-again"},
    {"xls/test2.xls", "Sheet1", 4, 1, "Plugger"},
    {"xls/test2.xls", "Sheet1", 1, 10, "écrite en français"},
    {"xls/test2.xls", "Sheet1", 2, 23, "The quick brown fox"},
    {"xls/chinese-provinces.xls", "provinces", 1, 1, "安徽省"},
    {"xls/chinese-provinces.xls", "provinces", 0, 3, "Chongqing"},
    {"xls/testEXCEL_95.xls", "Feuil1", 2, 3, "Square"},
    {"xls/biff5-label-records.xls", "worksheet1", 0, 1, "Initial Data"},
    {"xlsx/DataTableCities.xlsx", "Table", 8, 10, "Longyearbyen, Svalbard"},
    {"xlsx/right-to-left.xlsx", "عربى", 0, 0, "نص"},
    {"dbf/", "dbase_03", 6, 7, "Plugged"},
    {"dbf/", "dbase_03", 17, 0, "Driveway"},
    {"dbf/", "dbase_83", 6, 4, "Checkerbites"},
    {"dbf/", "dbase_83", 11, 7, "heirloom"},
    {"dbf/", "dbase_8b", 5, 2, "Thierd memo"},
    {"dbf/", "dbase_30", 5, 0, "Ear & Ernie Wedding"},
    {"dbf/", "dbase_30", 68, 8, "Tinrye is a negative image"},
    {"dbf/", "cp1251", 1, 1, "больничное"},
    {"paradox/", "FILMS", 1, 18, "Casablanca"},
    {"paradox/", "FILMS", 3, 25, "A.Schwarzenegger"},
    {"paradox/", "HERCULES", 0, 0, "CUSTTF_HEADER"},
    {"paradox/", "HERCULES", 1, 3, "Enthusiasts"},
    {"paradox/", "TypSammlung", 0, 2, "Fünfter Datensatz"},
    {"doc/testWORD.doc", nullptr, 0, 0, "Nested table"},
    {"doc/52420.doc", nullptr, 0, 0, "Министерство"},
    {"docx/testWORD.docx", nullptr, 0, 0, "Signature style"},
    {"docx/57312.docx", nullptr, 0, 0, "wartością"},
    {"odt/testODFwithOOo3.odt", nullptr, 0, 0, "difficult test document"},
    {"rtf/testRTFVarious.rtf", nullptr, 0, 0, "This is a caption for Figure"},
    {"rtf/testRTFWordPadCzechCharacters.rtf", nullptr, 0, 0, "Izajáš"},
    {"pdf/testPDF.pdf", nullptr, 0, 0, "Content Analysis Toolkit"},
    {"html/doc3.htm", nullptr, 0, 0, "Holodeck2"},
    {"html/testHTML_utf8.html", nullptr, 0, 0, "Content with UTF-8 chars"},
    {"txt/iso-8859-1_ude_1.txt", nullptr, 0, 0, "Radiações"},
};

TEST(RealFixtures, ManifestWordsAreFoundWhereTheManifestSaysTheyAre) {
  IndexHarness h;
  // The whole fixtures folder is indexed once, with a trailing slash. Every check below queries
  // this one index.
  h.Create(FixturesDir() + u'/');
  for (const Expected& e : kExpected) {
    const QString source = Fixture(QString::fromUtf8(e.source));
    const bool table = e.table != nullptr;
    // Documents are looked up under kFileTableName, the table name that file sources are stored
    // with.
    const QString tableName = table ? QString::fromUtf8(e.table) : kFileTableName;
    // Table text is upper-cased before it is split; file text keeps its case.
    const QString text = QString::fromUtf8(e.text);
    // The text is split with the same IndexWords and stop-word test as the indexed words. A
    // multi-word entry therefore requires every word to sit at the same field and record.
    const QStringList words = IndexWords(table ? text.toUpper() : text, StopWordTest());
    // If splitting left no words, the loop below would check nothing and pass. ASSERT stops the
    // test instead.
    ASSERT_FALSE(words.isEmpty()) << e.text;
    // A miss names the source, table, field (c), record (r) and the word that was not found.
    for (const QString& w : words)
      EXPECT_TRUE(h.Has(w, source, tableName, e.field, e.record))
          << e.source << " " << (e.table ? e.table : "") << " c" << e.field << " r" << e.record << ": "
          << w.toStdString();
  }
  // QStringList::contains matches whole elements, so the index log must hold these exact lines.
  const QStringList log = h.log.Texts(kIndexLog);
  EXPECT_TRUE(log.contains(QStringLiteral("Processed dBASE III datasource.")));
  EXPECT_TRUE(log.contains(QStringLiteral("Processed Paradox 3.x datasource.")));
}

// A fresh clone must test on its own: the samples and their MANIFEST travel with it.
TEST(RealFixtures, LiveInsideTheCheckout) {
  // cleanPath drops any trailing slash before one is added. Without the slash, a sibling folder
  // whose name merely starts with the source path would pass the prefix check.
  const QString source = QDir::cleanPath(SourceDir()) + u'/';
  EXPECT_TRUE(FixturesDir().startsWith(source)) << FixturesDir().toStdString();
  // The MANIFEST must sit in the fixtures folder itself.
  EXPECT_TRUE(QFileInfo::exists(Fixture(QStringLiteral("MANIFEST.md"))));
}

}  // namespace
}  // namespace tavik::test
