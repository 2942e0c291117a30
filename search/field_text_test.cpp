// Field lookups in real tables: a dBASE directory, a workbook, rows and tables
// that are gone, and a directory that holds no tables.
#include "search/field_text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/testsupport/test_support.h"
#include "search/search_messages.h"

namespace tavik {
namespace {

// Each test copies the dBASE table and its memo file into a fresh temporary directory, so lookups
// read real files; the recording log keeps every message.
class FieldTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    for (const char* name : {"dbase_8b.dbf", "dbase_8b.dbt"})
      ASSERT_TRUE(QFile::copy(test::Fixture(QStringLiteral("dbf/") + QLatin1String(name)),
                              Tables() + QLatin1String(name)));
  }
  // mkpath succeeds when the directory exists, so this may run any number of times; the trailing
  // slash is how a directory database is named.
  QString Tables() {
    QDir(m_dir.path()).mkpath(QStringLiteral("tables"));
    return m_dir.path() + QStringLiteral("/tables/");
  }

  QTemporaryDir m_dir;
  test::RecordingLog m_log;
};

TEST_F(FieldTextTest, ReadsTheIndexedValueOfDbaseAndWorkbookTables) {
  FieldTextReader reader(m_log);
  // Row 9 is the tenth row; its character field is padded, hence the trim.
  EXPECT_EQ(reader.GetFieldText(Tables(), QStringLiteral("dbase_8b"), 0, 9).trimmed(),
            QStringLiteral("Ten records stored in this database"));
  EXPECT_TRUE(reader.GetFieldText(Tables(), QStringLiteral("dbase_8b"), 5, 2)
                  .startsWith(QStringLiteral("Thierd memo")));
  // The free function uses a reader of its own; field 2 of row 5 of the workbook's table.
  EXPECT_EQ(GetFieldText(test::Fixture(QStringLiteral("xlsx/DataTableCities.xlsx")), QStringLiteral("Table"),
                         2, 5, m_log),
            QStringLiteral("São Paulo, Brazil"));
  EXPECT_TRUE(m_log.messages.empty());
}

TEST_F(FieldTextTest, ARowOrTableGoneSinceIndexingLogsAndGivesNothing) {
  FieldTextReader reader(m_log);
  // Row 10 is past the table's ten rows, "renamed" is not a table and gone.xls does not exist;
  // each logs one message.
  EXPECT_EQ(reader.GetFieldText(Tables(), QStringLiteral("dbase_8b"), 0, 10), QString());
  EXPECT_EQ(reader.GetFieldText(Tables(), QStringLiteral("renamed"), 0, 0), QString());
  EXPECT_EQ(reader.GetFieldText(m_dir.path() + QStringLiteral("/gone.xls"), QStringLiteral("Sheet1"), 0, 0),
            QString());
  EXPECT_EQ(m_log.Texts(kOutputLog),
            (QStringList{kFieldLookupFailed, kFieldLookupFailed, kFieldLookupFailed}));
  EXPECT_EQ(m_log.messages.size(), 3u);

  m_log.messages.clear();
  // The temporary directory holds no table files itself, only the tables subdirectory, so the
  // lookup gives nothing and logs nothing.
  EXPECT_EQ(reader.GetFieldText(m_dir.path() + QStringLiteral("/"), QStringLiteral("dbase_8b"), 0, 0),
            QString());
  EXPECT_TRUE(m_log.messages.empty()) << "a directory no table type reads gives nothing without a message";
}

TEST_F(FieldTextTest, ATableIsFoundBehindABrokenOneAsIndexingFindsIt) {
  // A broken .dbf sorts first in the directory; the lookup still reaches dbase_8b and logs
  // nothing.
  test::WriteFile(Tables() + QStringLiteral("aaa.dbf"), "not a table, the first in the directory\n");
  FieldTextReader reader(m_log);
  EXPECT_EQ(reader.GetFieldText(Tables(), QStringLiteral("dbase_8b"), 0, 9).trimmed(),
            QStringLiteral("Ten records stored in this database"));
  EXPECT_TRUE(m_log.messages.empty());
}

TEST_F(FieldTextTest, AWholeRowComesBackByFieldOrdinalWithItsNames) {
  FieldTextReader reader(m_log);
  const std::vector<RecordField> row = reader.GetRecordFields(Tables(), QStringLiteral("dbase_8b"), 9);
  QStringList names;
  QList<bool> texts;
  for (const RecordField& f : row) {
    names << f.name;
    texts << f.text.has_value();
  }
  // Numbers, dates and yes/no hold no text; this row's memo is empty.
  EXPECT_EQ(names, (QStringList{"CHARACTER", "NUMERICAL", "DATE", "LOGICAL", "FLOAT", "MEMO"}));
  // Only the character field of row 9 has text.
  EXPECT_EQ(texts, (QList<bool>{true, false, false, false, false, false}));
  ASSERT_TRUE(row[0].text.has_value());
  EXPECT_EQ(row[0].text->trimmed(), QStringLiteral("Ten records stored in this database"));
  EXPECT_TRUE(m_log.messages.empty());

  // A row gone since indexing gives nothing, with the lookup's message.
  EXPECT_TRUE(reader.GetRecordFields(Tables(), QStringLiteral("dbase_8b"), 10).empty());
  EXPECT_TRUE(GetRecordFields(Tables(), QStringLiteral("renamed"), 0, m_log).empty());
  EXPECT_EQ(m_log.Texts(kOutputLog), (QStringList{kFieldLookupFailed, kFieldLookupFailed}));
}

}  // namespace
}  // namespace tavik
