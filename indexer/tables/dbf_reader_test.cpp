// dBASE and FoxPro tables made byte by byte in the test: the header checked
// against the file, memo pointers past the end or into the header, memo
// blocks that claim too much, deleted records, and code pages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "indexer/tables/table_reader.h"

namespace tavik {
namespace {

const QString kDbase = QStringLiteral("dBASE III;");

struct DbfField {
  char name[11];
  char type;
  int width;
};

void Put16(QByteArray* b, int at, int v) {
  (*b)[at] = char(v & 0xFF);
  (*b)[at + 1] = char((v >> 8) & 0xFF);
}
void Put32(QByteArray* b, int at, quint32 v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A .dbf with the given fields and records (each record is the field values
// already padded to their widths, without the deletion flag).
QByteArray Dbf(uchar version, uchar languageDriver, const std::vector<DbfField>& fields,
               const std::vector<std::pair<char, QByteArray>>& records) {
  const int headerLength = 32 + 32 * int(fields.size()) + 1;
  int recordLength = 1;
  for (const DbfField& f : fields) recordLength += f.width;
  QByteArray b(headerLength, '\0');
  b[0] = char(version);
  b[1] = 124;  // 2024-01-02
  b[2] = 1;
  b[3] = 2;
  Put32(&b, 4, quint32(records.size()));
  Put16(&b, 8, headerLength);
  Put16(&b, 10, recordLength);
  b[29] = char(languageDriver);
  for (size_t i = 0; i < fields.size(); ++i) {
    const int at = 32 + 32 * int(i);
    std::memcpy(b.data() + at, fields[i].name, std::strlen(fields[i].name));
    b[at + 11] = fields[i].type;
    b[at + 16] = char(fields[i].width);
  }
  b[headerLength - 1] = 0x0D;
  for (const auto& [flag, values] : records) {
    QByteArray r = values.leftJustified(recordLength - 1, ' ', true);
    b += flag;
    b += r;
  }
  b += char(0x1A);
  return b;
}

// A dBASE III memo file: header block, then the given memos, one per block.
QByteArray Dbt3(const std::vector<QByteArray>& memos) {
  QByteArray b(512, '\0');
  Put32(&b, 0, quint32(memos.size() + 1));
  for (const QByteArray& m : memos) {
    QByteArray block = m + "\x1A\x1A";
    block = block.leftJustified(((block.size() + 511) / 512) * 512, '\0');
    b += block;
  }
  return b;
}

QByteArray Digits(quint32 block) { return QByteArray::number(block).rightJustified(10, ' '); }

class DbfReaderTest : public ::testing::Test {
 protected:
  void Write(const QString& name, const QByteArray& bytes) {
    QFile f(m_dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  std::unique_ptr<TableDatabase> Open() {
    auto db = OpenDatabase(m_dir.path(), kDbase);
    EXPECT_TRUE(db.ok()) << db.status().message().toStdString();
    return db.ok() ? std::move(*db) : nullptr;
  }
  // Walks the whole table, reading every field; the status at the end.
  Status Walk(const QString& table, QStringList* texts = nullptr) {
    auto db = Open();
    if (!db) return Status::Error(ErrorKind::Internal, QStringLiteral("no database"));
    auto cursor = db->OpenTable(table);
    if (!cursor) return cursor.status();
    const int n = int((*cursor)->Fields().size());
    while ((*cursor)->Next())
      for (int f = 0; f < n; ++f)
        if (auto t = (*cursor)->FieldText(f); t && texts) *texts << *t;
    return (*cursor)->status();
  }

  QTemporaryDir m_dir;
  const std::vector<DbfField> m_textAndMemo = {{"NAME", 'C', 12}, {"NOTES", 'M', 10}};
};

TEST_F(DbfReaderTest, ReadsTextMemoAndSkipsDeletedRecords) {
  Write(QStringLiteral("items.dbf"), Dbf(0x83, 0, m_textAndMemo,
                                         {{' ', "first       " + Digits(1)},
                                          {'*', "gone        " + Digits(2)},
                                          {' ', "third       " + Digits(0)}}));
  Write(QStringLiteral("items.dbt"), Dbt3({"memo one", "memo of a deleted row"}));
  QStringList texts;
  ASSERT_TRUE(Walk(QStringLiteral("items"), &texts).ok());
  EXPECT_EQ(texts,
            (QStringList{QStringLiteral("first"), QStringLiteral("memo one"), QStringLiteral("third")}));
  auto db = Open();
  EXPECT_EQ(*db->CountRecords(QStringLiteral("items")), 2);
}

TEST_F(DbfReaderTest, RefusesHeadersTheFileCannotHold) {
  QByteArray claimsMore = Dbf(0x03, 0, {{"NAME", 'C', 12}}, {{' ', "one"}, {' ', "two"}});
  Put32(&claimsMore, 4, 1000);
  QByteArray fieldTooLong = Dbf(0x03, 0, {{"NAME", 'C', 12}}, {{' ', "one"}});
  fieldTooLong[32 + 16] = char(200);  // width beyond the 13-byte record
  QByteArray cut = Dbf(0x03, 0, {{"NAME", 'C', 12}}, {{' ', "one"}, {' ', "two"}});
  cut.chop(10);
  const struct {
    const char* name;
    QByteArray bytes;
    const char* reason;
  } cases[] = {
      {"claims", claimsMore, "claims 1000 records"},
      {"toolong", fieldTooLong, "longer than the record"},
      {"cut", cut, "claims 2 records"},
      {"empty", QByteArray(), "empty"},
      {"short", QByteArray("\x03\x7C", 2), "too short"},
      {"junk", QByteArray(600, 'x'), "header length"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(QString::fromLatin1(c.name) + QStringLiteral(".dbf"), c.bytes);
    const Status s = Walk(QString::fromLatin1(c.name));
    EXPECT_EQ(s.kind(), ErrorKind::Corrupt);
    EXPECT_TRUE(s.message().contains(QLatin1String(c.reason))) << s.message().toStdString();
    EXPECT_TRUE(s.message().contains(QString::fromLatin1(c.name))) << s.message().toStdString();
  }
}

TEST_F(DbfReaderTest, BadMemoPointersFailWithTheirReason) {
  const QByteArray dbt = Dbt3({"fine"});  // block 1 only; the file is 1024 bytes
  QByteArray dbt4(512, '\0');
  Put16(&dbt4, 20, 512);
  QByteArray huge(512, '\0');
  huge[0] = '\xFF';
  huge[1] = '\xFF';
  huge[2] = 0x08;
  Put32(&huge, 4, 0x7FFFFFF0u);
  dbt4 += huge;
  QByteArray fpt(512, '\0');  // block size 0
  const struct {
    const char* name;
    uchar version;
    const char* memoSuffix;
    QByteArray memo;
    quint32 block;
    const char* reason;
  } cases[] = {
      {"past", 0x83, "dbt", dbt, 9, "past the end"},
      {"none", 0x83, "dbt", dbt, 0, ""},  // block 0: no memo at all
      {"huge", 0x8B, "dbt", dbt4, 1, "claims"},
      {"nosize", 0xF5, "fpt", fpt, 1, "block size 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromLatin1(c.name);
    Write(name + QStringLiteral(".dbf"),
          Dbf(c.version, 0, m_textAndMemo, {{' ', "row         " + Digits(c.block)}}));
    Write(name + QLatin1Char('.') + QLatin1String(c.memoSuffix), c.memo);
    const Status s = Walk(name);
    if (!*c.reason) {
      EXPECT_TRUE(s.ok()) << s.message().toStdString();
      continue;
    }
    EXPECT_EQ(s.kind(), ErrorKind::Corrupt);
    EXPECT_TRUE(s.message().contains(QLatin1String(c.reason))) << s.message().toStdString();
  }
}

TEST_F(DbfReaderTest, MemoInsideTheHeaderOrWithoutEndMarkIsBounded) {
  // A FoxPro memo pointing at block 1 of 64-byte blocks lies inside the
  // 512-byte header.
  QByteArray fpt(512, '\0');
  fpt[7] = 64;
  Write(QStringLiteral("fox.dbf"), Dbf(0xF5, 0, m_textAndMemo, {{' ', "row         " + Digits(1)}}));
  Write(QStringLiteral("fox.fpt"), fpt);
  const Status s = Walk(QStringLiteral("fox"));
  EXPECT_TRUE(s.message().contains(QLatin1String("file header"))) << s.message().toStdString();

  // A dBASE III memo with no end mark ends at the end of the file.
  QByteArray open(512, '\0');
  open += QByteArray("runs to the end");
  Write(QStringLiteral("open.dbf"), Dbf(0x83, 0, m_textAndMemo, {{' ', "row         " + Digits(1)}}));
  Write(QStringLiteral("open.dbt"), open);
  QStringList texts;
  ASSERT_TRUE(Walk(QStringLiteral("open"), &texts).ok());
  EXPECT_TRUE(texts.contains(QStringLiteral("runs to the end")));

  // Memo fields without their memo file.
  Write(QStringLiteral("lost.dbf"), Dbf(0x83, 0, m_textAndMemo, {{' ', "row         " + Digits(1)}}));
  EXPECT_EQ(Walk(QStringLiteral("lost")).kind(), ErrorKind::NotFound);
}

TEST_F(DbfReaderTest, VisualFoxProMemoPointerIsBinary) {
  QByteArray fpt(512, '\0');
  fpt[7] = 64;  // block size 64: block 8 starts right after the header
  QByteArray block(64, '\0');
  block[3] = 1;  // text
  block[7] = 5;  // length 5 (big-endian)
  std::memcpy(block.data() + 8, "hello", 5);
  fpt += block;
  QByteArray pointer(4, '\0');
  Put32(&pointer, 0, 8);
  Write(QStringLiteral("vfp.dbf"),
        Dbf(0x30, 0x03, {{"NAME", 'C', 4}, {"NOTES", 'M', 4}}, {{' ', "abcd" + pointer}}));
  Write(QStringLiteral("vfp.fpt"), fpt);
  QStringList texts;
  ASSERT_TRUE(Walk(QStringLiteral("vfp"), &texts).ok());
  EXPECT_EQ(texts, (QStringList{QStringLiteral("abcd"), QStringLiteral("hello")}));
}

TEST_F(DbfReaderTest, DecodesTextFromTheTablesCodePage) {
  const struct {
    const char* name;
    uchar languageDriver;
    QByteArray bytes;
    const char* cpg;  // a .cpg file beside the table, or null
    QString expected;
  } cases[] = {
      {"russian", 0xC9, QByteArray("\xcc\xe8\xf0"), nullptr, QStringLiteral("Мир")},
      {"western", 0x57, QByteArray("Cr\xe8me"), nullptr, QStringLiteral("Crème")},
      {"dos", 0x00, QByteArray("Cr\x8Ame"), nullptr, QStringLiteral("Crème")},
      {"utf8none", 0x00, QByteArray("Cr\xc3\xa8me"), nullptr, QStringLiteral("Crème")},
      {"cpgfile", 0x00, QByteArray("\xcc\xe8\xf0"), "1251", QStringLiteral("Мир")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromLatin1(c.name);
    Write(name + QStringLiteral(".dbf"), Dbf(0x03, c.languageDriver, {{"NAME", 'C', 10}}, {{' ', c.bytes}}));
    if (c.cpg) Write(name + QStringLiteral(".cpg"), c.cpg);
    QStringList texts;
    ASSERT_TRUE(Walk(name, &texts).ok());
    EXPECT_EQ(texts, QStringList{c.expected});
  }
}

}  // namespace
}  // namespace tavik
