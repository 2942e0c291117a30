// The grants printed for a database administrator: each role named as the server
// reads it, and only what the role needs.
#include "storage/postgres_schema.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tavik {
namespace {

// A plain lower-case name stays bare, while names with a space or a double quote are
// double-quoted, with an inner quote doubled. An empty writer or reader contributes no line at
// all.
TEST(ServerGrants, NamesEachRoleAsTheServerReadsIt) {
  struct Case {
    const char* writer;
    const char* reader;
    std::vector<const char*> lines;
  };
  // The writer may change the three tables, update the version table and draw ids from the three
  // sequences, but it may not delete version rows. The reader only selects, the version table
  // included.
  const Case cases[] = {
      {"indexer",
       "",
       {"GRANT SELECT, INSERT, UPDATE, DELETE ON tblWords, tblSources, tblWordLocation TO indexer;",
        "GRANT SELECT, INSERT, UPDATE ON tblIndexVersion TO indexer;",
        "GRANT USAGE ON SEQUENCE tblwords_id_seq, tblsources_id_seq, tblwordlocation_id_seq TO indexer;"}},
      {"",
       "Team Readers",
       {"GRANT SELECT ON tblWords, tblSources, tblWordLocation, tblIndexVersion TO \"Team Readers\";"}},
      {"",
       "odd\"name",
       {"GRANT SELECT ON tblWords, tblSources, tblWordLocation, tblIndexVersion TO \"odd\"\"name\";"}},
  };
  for (const Case& c : cases) {
    QStringList expected;
    for (const char* line : c.lines) expected << QString::fromUtf8(line);
    // The expected text joins the lines with '\n' and adds one more '\n', so every grant line, the
    // last included, ends in a newline. Streaming both names identifies the failing case.
    EXPECT_EQ(ServerGrants(QString::fromUtf8(c.writer), QString::fromUtf8(c.reader)),
              expected.join(u'\n') + u'\n')
        << c.writer << c.reader;
  }
}

// Each element is quoted even when bare text would do, so a literal NULL, a comma or braces stay
// text rather than array syntax. Quotes and backslashes inside an element get a backslash, and an
// empty list gives "{}".
TEST(ServerTextArray, QuotesEveryElement) {
  struct Case {
    QStringList values;
    const char* expected;
  };
  const Case cases[] = {
      {{}, "{}"},
      {{QStringLiteral("a")}, "{\"a\"}"},
      {{QStringLiteral("NULL"), QStringLiteral("x,y"), QStringLiteral("{}")}, "{\"NULL\",\"x,y\",\"{}\"}"},
      {{QStringLiteral("say \"hi\""), QStringLiteral("back\\slash")},
       "{\"say \\\"hi\\\"\",\"back\\\\slash\"}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ServerTextArray(c.values), QString::fromUtf8(c.expected)) << c.expected;
}

}  // namespace
}  // namespace tavik
