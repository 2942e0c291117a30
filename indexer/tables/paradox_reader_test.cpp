// Paradox tables damaged on purpose: copies of a real table (HERCULES, whose
// long memos live in its .MB file) with a memo pointer, a header field or the
// chain of data blocks changed, or the file cut or replaced. Each fails with
// its reason; none hangs (a looping block chain used to) or crashes.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/testsupport/test_support.h"
#include "indexer/tables/table_reader.h"

namespace tavik {
namespace {

const QString kParadox = QStringLiteral("Paradox 4.x;");
// Record 1 of HERCULES: TEMPLATE (80 bytes) then HTML (100-byte leader and
// the 10-byte blob pointer); its memo is 106 bytes in a block of small blobs.
constexpr int kHeaderSize = 2048;
constexpr int kRecordSize = 190;
constexpr int kRecord1Pointer = kHeaderSize + 6 + kRecordSize + 80 + 100;

void Put16(QByteArray* b, int at, quint32 v) {
  (*b)[at] = char(v & 0xFF);
  (*b)[at + 1] = char((v >> 8) & 0xFF);
}
void Put32(QByteArray* b, int at, quint32 v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = char((v >> (8 * i)) & 0xFF);
}

class ParadoxReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* suffix : {".DB", ".MB", ".PX"}) {
      QFile f(test::Fixture(QStringLiteral("paradox/HERCULES") + QLatin1String(suffix)));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      m_files[suffix] = f.readAll();
    }
    ASSERT_EQ(m_files[".DB"].mid(kHeaderSize + 6 + kRecordSize, 19), QByteArray("FILTERED_MAIL_LIST1"));
  }
  void Write(const QString& name, const QByteArray& bytes) {
    QFile f(m_dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Writes the table as NAME.DB (+ .MB unless told not to) and walks it.
  Status Walk(const QString& name, const QByteArray& db, bool withMemoFile = true) {
    Write(name + QStringLiteral(".DB"), db);
    if (withMemoFile) Write(name + QStringLiteral(".MB"), m_files[".MB"]);
    auto opened = OpenDatabase(m_dir.path(), kParadox);
    if (!opened) return opened.status();
    auto cursor = (*opened)->OpenTable(name);
    if (!cursor) return cursor.status();
    while ((*cursor)->Next())
      for (int f = 0; f < int((*cursor)->Fields().size()); ++f) (void)(*cursor)->FieldText(f);
    return (*cursor)->status();
  }
  QByteArray WithPointer(quint32 offset, quint32 length) {
    QByteArray db = m_files[".DB"];
    Put32(&db, kRecord1Pointer, offset);
    Put32(&db, kRecord1Pointer + 4, length);
    return db;
  }

  QTemporaryDir m_dir;
  std::map<std::string, QByteArray> m_files;
};

TEST_F(ParadoxReaderTest, TheUndamagedCopyReadsWholly) {
  EXPECT_TRUE(Walk(QStringLiteral("GOOD"), m_files[".DB"]).ok());
}

TEST_F(ParadoxReaderTest, BadMemoPointersFailWithTheirReason) {
  const struct {
    const char* name;
    quint32 offset;
    quint32 length;
    const char* reason;
  } cases[] = {
      {"PAST", 0x00100035, 106, "past the end"},
      {"HEADER", 0x00000035, 106, "file header"},
      {"BETWEEN", 0x00001835, 106, "between blocks"},
      {"INDEX", 0x00001050, 106, "out of range"},
      {"SINGLE", 0x000010FF, 106, "not a single-blob block"},
      {"LONGER", 0x00001035, 5000, "the record claims 5000"},
      {"HUGE", 0x00001035, 0x7FFFFFFF, "claims"},
      {"DELETED", 0x00001001, 106, "deleted or empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Status s = Walk(QString::fromLatin1(c.name), WithPointer(c.offset, c.length));
    EXPECT_EQ(s.kind(), ErrorKind::Corrupt);
    EXPECT_TRUE(s.message().contains(QLatin1String(c.reason))) << s.message().toStdString();
    EXPECT_TRUE(s.message().contains(QLatin1String("row 1"))) << s.message().toStdString();
  }
  // Without its .MB file only the long memos fail; the short ones are in the record.
  const Status lost = Walk(QStringLiteral("LOST"), m_files[".DB"], false);
  EXPECT_TRUE(lost.message().contains(QLatin1String("missing .MB"))) << lost.message().toStdString();
}

TEST_F(ParadoxReaderTest, DamagedTablesFailWithTheirReason) {
  QByteArray loop = m_files[".DB"];
  Put16(&loop, kHeaderSize + 2048, 1);  // block 2 leads back to block 1
  QByteArray beyond = m_files[".DB"];
  Put16(&beyond, kHeaderSize, 40);  // block 1 leads to a block past the end
  QByteArray records = m_files[".DB"];
  Put32(&records, 6, 0x7FFFFFFF);
  QByteArray fields = m_files[".DB"];
  fields[0x21] = char(200);
  const struct {
    const char* name;
    QByteArray bytes;
    const char* reason;
  } cases[] = {
      {"LOOP", loop, "loops"},
      {"BEYOND", beyond, "past the end"},
      {"RECORDS", records, "claims 2147483647 records"},
      {"FIELDS", fields, "longer than the record"},
      {"EMPTY", QByteArray(), "empty"},
      {"SHORT", m_files[".DB"].left(10), "too short"},
      {"CUT", m_files[".DB"].left(1000), "exceeds the file"},
      {"SQLITE", QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0'), "not a Paradox table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Status s = Walk(QString::fromLatin1(c.name), c.bytes);
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.message().contains(QLatin1String(c.reason))) << s.message().toStdString();
    EXPECT_TRUE(s.message().contains(QLatin1String(c.name))) << s.message().toStdString();
  }
}

}  // namespace
}  // namespace tavik
