/*
 * Tests of PassesFilter and ParseKBytes. The fixture tests write real files of chosen byte sizes
 * and modification times into a temporary directory with Make, then ask the filter about them, so
 * size and date go through the same file examination a search uses. The type test needs only path
 * text. Together the tests fix the inclusive bounds, the order type, size, date, how several files
 * of one source combine, and the rule that a source which cannot be examined passes size and date.
 */
#include "options/file_filter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "options/dates.h"

namespace tavik {
namespace {

class FileFilterTest : public ::testing::Test {
 protected:
  // Creates or truncates `name` in the test's directory at exactly `size` bytes and returns its
  // full path. A failure to open the file or to set its time is recorded, but the path is still
  // returned. Without `modified`, the file keeps whatever time the system stamps on writing.
  QString Make(const QString& name, qint64 size, const QDateTime& modified = {}) {
    const QString path = m_dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.resize(size);
    // The time is set after resize, because resizing stamps a new modification time.
    if (modified.isValid()) {
      EXPECT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    return path;
  }
  QTemporaryDir m_dir;
};

TEST_F(FileFilterTest, TypeTestUsesTheEndOfThePath) {
  FilterSettings f;
  f.typeOn = true;
  // With size and date off, PassesFilter returns after the type test, so none of these paths need
  // exist.
  EXPECT_FALSE(PassesFilter(f, QStringLiteral("/a/note.txt"))) << "an empty list lets nothing pass";
  f.extensions = {QStringLiteral(".doc"), QStringLiteral(".txt")};
  // The expected results fix the matching rule: case is ignored, while a further suffix such as
  // ".bak", or a name that is only ".txt", fails.
  EXPECT_TRUE(PassesFilter(f, QStringLiteral("/a/NOTE.TXT")));
  EXPECT_TRUE(PassesFilter(f, QStringLiteral("/a/note.txt2")));
  EXPECT_FALSE(PassesFilter(f, QStringLiteral("/a/note.txt.bak")));
  EXPECT_FALSE(PassesFilter(f, QStringLiteral(".txt")));
  f.extensions.append(QString());
  EXPECT_TRUE(PassesFilter(f, QStringLiteral("/a/note.txt.bak"))) << "an empty entry lets every path pass";
}

TEST_F(FileFilterTest, SizeBoundsAreInclusiveInThousandsOfBytes) {
  FilterSettings f;
  f.sizeOn = true;
  // A KByte is 1000 bytes, so 999 bytes fails and 1000 passes. With the maximum, 1000000000 × 1000
  // is 10^12, which the filter reaches by widening to qint64 before multiplying.
  f.minKBytes = 1;
  f.maxKBytes = kDefaultMaxKBytes;  // a product beyond 32 bits
  EXPECT_FALSE(PassesFilter(f, Make(QStringLiteral("a"), 999)));
  EXPECT_TRUE(PassesFilter(f, Make(QStringLiteral("b"), 1000)));
  EXPECT_TRUE(PassesFilter(f, Make(QStringLiteral("c"), 5000000)));
  f.maxKBytes = 4;
  EXPECT_TRUE(PassesFilter(f, Make(QStringLiteral("d"), 4000)));
  EXPECT_FALSE(PassesFilter(f, Make(QStringLiteral("e"), 4001)));
}

TEST_F(FileFilterTest, DateBoundsAreInclusiveToTheSecond) {
  FilterSettings f;
  f.dateOn = true;
  f.start = QDateTime(QDate(1972, 1, 1), QTime(12, 0));
  f.end = QDateTime(QDate(2000, 1, 1), QTime(12, 0));
  EXPECT_TRUE(PassesFilter(f, Make(QStringLiteral("end"), 1, f.end)));
  // toSecsSinceEpoch drops the milliseconds, so 900 ms past the end still counts as the end's
  // second, while one whole second past fails.
  EXPECT_TRUE(PassesFilter(f, Make(QStringLiteral("endms"), 1, f.end.addMSecs(900))));
  EXPECT_FALSE(PassesFilter(f, Make(QStringLiteral("after"), 1, f.end.addSecs(1))));
  EXPECT_TRUE(PassesFilter(f, Make(QStringLiteral("start"), 1, f.start)));
  EXPECT_FALSE(PassesFilter(f, Make(QStringLiteral("before"), 1, f.start.addSecs(-1))));
}

TEST_F(FileFilterTest, ASourceThatCannotBeExaminedPassesSizeAndDate) {
  FilterSettings f;
  f.sizeOn = true;
  f.dateOn = true;
  f.minKBytes = 1;
  f.maxKBytes = 2;
  f.start = f.end = ZeroDate();
  // deleted.txt is never made, and QString() gives one empty file name. Both return true inside
  // the loop before any size or date is compared.
  EXPECT_TRUE(PassesFilter(f, m_dir.filePath(QStringLiteral("deleted.txt"))));
  EXPECT_TRUE(PassesFilter(f, QString()));
  f.typeOn = true;  // the type test needs no file and still decides first
  f.extensions = {QStringLiteral(".doc")};
  EXPECT_FALSE(PassesFilter(f, m_dir.filePath(QStringLiteral("deleted.txt"))));
}

TEST_F(FileFilterTest, FirstFailingTestDecides) {
  FilterSettings f;
  f.typeOn = f.sizeOn = f.dateOn = true;
  f.extensions = {QStringLiteral(".txt")};
  f.minKBytes = 0;
  f.maxKBytes = 1;
  f.start = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
  f.end = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
  const QDateTime inRange(QDate(2000, 6, 1), QTime(0, 0));
  // Each failing case below breaks exactly one test: 2000 bytes is over 1 KByte, old.txt is a day
  // before the start, and ok.doc has the wrong extension.
  EXPECT_TRUE(PassesFilter(f, Make(QStringLiteral("ok.txt"), 10, inRange)));
  EXPECT_FALSE(PassesFilter(f, Make(QStringLiteral("big.txt"), 2000, inRange)));
  EXPECT_FALSE(PassesFilter(f, Make(QStringLiteral("old.txt"), 10, f.start.addDays(-1))));
  EXPECT_FALSE(PassesFilter(f, Make(QStringLiteral("ok.doc"), 10, inRange)));
}

// A source held in several files (a table and its memo file) is as large as
// they are together and as new as the newest of them.
TEST_F(FileFilterTest, ASourceOfSeveralFilesIsJudgedByThemAll) {
  FilterSettings f;
  f.sizeOn = f.dateOn = true;
  f.minKBytes = 1;
  f.maxKBytes = 2;
  f.start = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
  f.end = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
  const QDateTime in(QDate(2000, 6, 1), QTime(0, 0));
  const QDateTime late = f.end.addDays(1);
  // With the type test off, the source's path is unused, so the directory serves for it. The same
  // prefix names gone.dbt, which is never created.
  const QString dir = m_dir.path() + u'/';
  // Traces: 600+600=1200 lies within 1000..2000; 1500+1000=2500 is over; 500+500=1000 meets the
  // minimum exactly. e.dbf's 9000 bytes are never compared, because the missing gone.dbt returns
  // true first.
  const struct {
    const char* name;
    QStringList files;
    bool passes;
  } cases[] = {
      {"together within the sizes",
       {Make(QStringLiteral("a.dbf"), 600, in), Make(QStringLiteral("a.dbt"), 600, in)},
       true},
      {"each small, together too large",
       {Make(QStringLiteral("b.dbf"), 1500, in), Make(QStringLiteral("b.dbt"), 1000, in)},
       false},
      {"each too small, together enough",
       {Make(QStringLiteral("c.dbf"), 500, in), Make(QStringLiteral("c.dbt"), 500, in)},
       true},
      {"the newest decides the date",
       {Make(QStringLiteral("d.dbf"), 600, in), Make(QStringLiteral("d.dbt"), 600, late)},
       false},
      {"a file that cannot be examined",
       {Make(QStringLiteral("e.dbf"), 9000, in), dir + QStringLiteral("gone.dbt")},
       true},
      {"no files", {}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(PassesFilter(f, dir, c.files), c.passes) << c.name;
}

// 2.5 rounds to 2 and 3.5 to 4, the even neighbours. "1e3" reads as 1000. A negative number is
// accepted. 99999999999 exceeds qint32's maximum of 2147483647 and gives nothing.
TEST(ParseKBytes, RoundsHalfToEvenAndRefusesWhatDoesNotFit) {
  struct Case {
    const char* text;
    std::optional<qint32> expected;
  } const cases[] = {
      {"0", 0}, {"1000000000", 1000000000}, {" 12 ", 12},  {"2.5", 2}, {"3.5", 4}, {"-1", -1}, {"abc", {}},
      {"", {}}, {"99999999999", {}},        {"1e3", 1000},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseKBytes(QString::fromUtf8(c.text)), c.expected) << c.text;
}

}  // namespace
}  // namespace tavik
