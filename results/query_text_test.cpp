// Node texts, labels and keys of the result tree.
#include "results/query_text.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

QueryRecord Record(int type, int ut, int locations, const QString& query) {
  QueryRecord q;
  q.Type = type;
  q.UT = ut;
  q.Query = query;
  // Only the count of locations matters to QueryNodeText, so default entries are enough.
  q.Locations.resize(size_t(locations));
  return q;
}

TEST(QueryTextTest, FormatQueryTextJoinsWordsWithSingleBlanks) {
  // Blanks at either end are dropped and inner runs shrink to one.
  EXPECT_EQ(FormatQueryText(QStringLiteral("  [  house   of cards ]  ")),
            QStringLiteral("[ house of cards ]"));
  EXPECT_EQ(FormatQueryText(QStringLiteral("word")), QStringLiteral("word"));
  EXPECT_EQ(FormatQueryText(QStringLiteral("   ")), QString());
  // Only the blank separates: a tab stays inside its word.
  EXPECT_EQ(FormatQueryText(QStringLiteral("a\tb  c")), QStringLiteral("a\tb c"));
}

TEST(QueryTextTest, QueryNodeTextHasThePrefixOfItsKindAndCount) {
  // Each row gives type, UT, location count and expected text; the query's double blank must come
  // out single.
  const struct {
    int type, ut, locations;
    const char* expected;
  } cases[] = {
      {1, 255, 3, "T-All(3) [ house cards ]"}, {1, 0, 3, "All(3) [ house cards ]"},
      {2, 0, 0, "Any(0) [ house cards ]"},     {3, 0, 12, "IPhrase(12) [ house cards ]"},
      {4, 0, 1, "EPhrase(1) [ house cards ]"}, {0, 0, 5, "[ house cards ]"},
      {7, 1, 5, "T-[ house cards ]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QueryNodeText(Record(c.type, c.ut, c.locations, QStringLiteral("[ house  cards ]"))),
              QString::fromUtf8(c.expected))
        << c.expected;
  }
  // The key is the text with "Query" appended directly, with nothing between.
  EXPECT_EQ(QueryNodeKey(QStringLiteral("All(0) [ a ]")), QStringLiteral("All(0) [ a ]Query"));
}

TEST(QueryTextTest, ResultLabelsCountRecordsAndFieldsFromOne) {
  SourceRecord file{1, QStringLiteral("/data/a.txt"), kFileTableName, {}};
  EXPECT_EQ(ResultLabel(1, file, {QString(), 1, 0, 0}),
            QStringLiteral("Result1. </data/a.txt>-<<file>>-<1, 1>"));
  SourceRecord table{2, QStringLiteral("/data/book.xlsx"), QStringLiteral("Sheet1"), {}};
  // The location's fields are text, source, field and record, so field 4 and record 40000 read
  // "<40001, 5>".
  EXPECT_EQ(ResultLabel(12, table, {QString(), 2, 4, 40000}),
            QStringLiteral("Result12. </data/book.xlsx>-<Sheet1>-<40001, 5>"));
  // A source the index no longer knows gives empty parts.
  EXPECT_EQ(ResultLabel(2, SourceRecord{}, {QString(), 9, 0, 0}), QStringLiteral("Result2. <>-<>-<1, 1>"));
  // A path with format markers is taken as it is.
  SourceRecord odd{3, QStringLiteral("/tmp/%1 %2/x.txt"), kFileTableName, {}};
  // Because ResultLabel concatenates, "%1 %2" in the path is not replaced.
  EXPECT_EQ(ResultLabel(3, odd, {QString(), 3, 0, 0}),
            QStringLiteral("Result3. </tmp/%1 %2/x.txt>-<<file>>-<1, 1>"));
}

TEST(QueryTextTest, KeysAndPathParts) {
  EXPECT_EQ(ResultNodeKey(QStringLiteral("Result1. <a>-<b>-<1, 1>"), QStringLiteral("All(1) [ x ]")),
            QStringLiteral("Result1. <a>-<b>-<1, 1>%All(1) [ x ]"));
  EXPECT_TRUE(IsResultNodeKey(QStringLiteral("Result1. <a>")));
  // "Result" inside a query text does not count; only a key that begins with it is a result key.
  EXPECT_FALSE(IsResultNodeKey(QStringLiteral("All(1) [ Result ]Query")));
  EXPECT_EQ(SourceFileName(QStringLiteral("/a/b/c.txt")), QStringLiteral("c.txt"));
  EXPECT_EQ(SourceFileName(QStringLiteral("c.txt")), QStringLiteral("c.txt"));
  // A backslash separates like a slash.
  EXPECT_EQ(SourceFileName(QStringLiteral("C:\\dir\\c.doc")), QStringLiteral("c.doc"));
  EXPECT_EQ(SourceDirectory(QStringLiteral("/a/b/c.txt")), QStringLiteral("/a/b/"));
  // A bare name has no directory part.
  EXPECT_EQ(SourceDirectory(QStringLiteral("c.txt")), QString());
}

}  // namespace
}  // namespace tavik
