// Access databases damaged on purpose: empty, junk, cut short at several
// points, and a property record of length 0 (on which the library loops for
// ever). Each either reads or fails with its reason; none hangs or crashes.
#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "common/testsupport/test_support.h"
#include "indexer/tables/table_reader.h"
#include "indexer/tables/testsupport/walk_tables.h"

namespace tavik {
namespace {

QByteArray FixtureBytes(const QString& name) {
  return test::ReadFile(test::Fixture(QStringLiteral("access/") + name));
}

class AccessReaderTest : public ::testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    return test::WriteFile(m_dir.filePath(name), bytes);
  }
  static Status Walk(const QString& path) { return test::WalkAllTables(path, QString()); }
  QTemporaryDir m_dir;
};

TEST_F(AccessReaderTest, JunkAndEmptyFilesFailWithTheirReason) {
  QByteArray junk(8192, '\0');
  QRandomGenerator random(42);
  for (char& c : junk) c = char(random.bounded(256));
  QByteArray zeroLength = FixtureBytes(QStringLiteral("testAccess2_2002-2003.mdb"));
  const qsizetype props = zeroLength.indexOf(QByteArray("MR2\0", 4));
  ASSERT_GT(props, 0);
  zeroLength.replace(props + 4, 4, QByteArray(4, '\0'));
  // Table2's definition (page 74) points its page usage map at a row that
  // does not exist; the library would dereference the missing map.
  QByteArray noMap = FixtureBytes(QStringLiteral("testAccess2_2002-2003.mdb"));
  const qsizetype usageMap = 74 * 4096 + 55;
  ASSERT_EQ(noMap.mid(usageMap, 4), QByteArray("\x00\x4B\x00\x00", 4));
  noMap.replace(usageMap, 4, QByteArray("\xFA\x03\x00\x00", 4));
  const struct {
    const char* name;
    QByteArray bytes;
    const char* reason;
  } cases[] = {
      {"nomap.mdb", noMap, "table Table2: its definition cannot be read"},
      {"empty.mdb", QByteArray(), "the file is empty"},
      {"junk.mdb", junk, "not an Access database"},
      {"header.accdb", FixtureBytes(QStringLiteral("complexDataTestV2007.accdb")).left(3000), "catalog"},
      {"zeroprops.mdb", zeroLength, "properties are malformed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Status s = Walk(Write(QString::fromLatin1(c.name), c.bytes));
    EXPECT_EQ(s.kind(), ErrorKind::Corrupt);
    EXPECT_TRUE(s.message().contains(QLatin1String(c.reason))) << s.message().toStdString();
    EXPECT_TRUE(s.message().contains(QLatin1String(c.name))) << s.message().toStdString();
  }
  EXPECT_EQ(Walk(m_dir.filePath(QStringLiteral("missing.mdb"))).kind(), ErrorKind::NotFound);
}

TEST_F(AccessReaderTest, FilesCutShortReadOrFailWithAReason) {
  for (const char* name : {"test2V1997.mdb", "testAccess2_2002-2003.mdb", "testUnicodeCompV2003.mdb",
                           "complexDataTestV2007.accdb"}) {
    const QByteArray whole = FixtureBytes(QString::fromLatin1(name));
    for (int eighths = 1; eighths < 8; eighths += 2) {
      SCOPED_TRACE(testing::Message() << name << " cut at " << eighths << "/8");
      const QString path = Write(QStringLiteral("cut%1-").arg(eighths) + QLatin1String(name),
                                 whole.left(whole.size() * eighths / 8));
      const Status s = Walk(path);
      if (!s.ok()) {
        EXPECT_TRUE(s.message().contains(path)) << s.message().toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace tavik
