// The search's access pass: in a shared index a source is listed only when it is
// on this workstation and this user may read all of its files; the one-person
// index lists what it holds, as before.
#include "search/source_access.h"

#include <gtest/gtest.h>

#include <QDir>

#include "options/file_filter.h"
#include "search/boolean_search.h"
#include "search/testsupport/fake_shared_view.h"
#include "search/testsupport/test_index.h"

namespace tavik {
namespace {

class SourceAccessTest : public ::testing::Test {
 protected:
  std::vector<QString> Found(const SourceFilter* filter = nullptr) {
    state.SearchBusy = true;
    BooleanSearch search(t.index, filter, state, t.log, pump);
    QueryRecord q;
    q.Words.push_back(QueryWord{QStringLiteral("cat"), {}});
    search.AnyWordsSearch(q);
    std::vector<QString> names;
    for (const Location& l : q.Locations)
      names.push_back(t.index.GetSourcePath(l.Source).mid(t.Dir().size()));
    return names;
  }

  test::TestIndex t;
  SharedState state;
  test::CountingPump pump;
  test::FakeSharedView view;
};

TEST_F(SourceAccessTest, ASharedIndexListsOnlyWhatThisUserMayReadHere) {
  t.index.SetSharedView(&view);
  const QString tables = t.Dir() + QStringLiteral("tables/");
  ASSERT_TRUE(QDir().mkpath(tables));
  for (const char* name : {"open.dbf", "locked.dbf", "locked.dbt"})
    t.WriteFile(QStringLiteral("tables/") + name, "x");
  for (const char* name : {"a.txt", "secret.txt", "theirs.txt", "b.log"})
    t.AddFile(QString::fromUtf8(name), "cat");
  for (const char* table : {"open", "locked"})
    t.AddWords(t.AddSource(tables, QString::fromUtf8(table)), {"cat"});
  view.denied = {t.Dir() + "secret.txt", tables + "locked.dbt"};  // a table's memo file counts too
  view.elsewhere = {t.Dir() + "theirs.txt"};
  ASSERT_TRUE(t.index.LoadSources());

  EXPECT_EQ(Found(), (std::vector<QString>{"a.txt", "b.log", "tables/"}));
  const int probes = view.probes;
  // The file filters still apply after it; each source is probed once per search.
  FilterSettings settings;
  settings.typeOn = true;
  settings.extensions = {QStringLiteral(".txt")};
  SettingsFilter filter(settings);
  EXPECT_EQ(Found(&filter), (std::vector<QString>{"a.txt"}));
  EXPECT_EQ(view.probes - probes, probes);

  const std::vector<SourceRecord>& sources = t.index.Sources();
  const auto openable = [&](const char* name, const QString& table = kFileTableName) {
    for (const SourceRecord& s : sources)
      if (s.source.endsWith(QString::fromUtf8(name)) && s.tableName == table)
        return SourceOpenableHere(t.index, s);
    ADD_FAILURE() << name;
    return false;
  };
  EXPECT_TRUE(openable("a.txt"));
  EXPECT_FALSE(openable("secret.txt"));
  EXPECT_FALSE(openable("theirs.txt"));
  EXPECT_TRUE(openable("tables/", QStringLiteral("open")));
  EXPECT_FALSE(openable("tables/", QStringLiteral("locked")));
}

TEST_F(SourceAccessTest, TheOnePersonIndexListsEverySourceItHolds) {
  for (const char* name : {"a.txt", "secret.txt"}) t.AddFile(QString::fromUtf8(name), "cat");
  view.denied = {t.Dir() + "secret.txt"};  // no view set: never asked
  EXPECT_EQ(Found(), (std::vector<QString>{"a.txt", "secret.txt"}));
  EXPECT_EQ(view.probes, 0);
  for (const SourceRecord& s : t.index.Sources()) EXPECT_TRUE(SourceOpenableHere(t.index, s));
}

}  // namespace
}  // namespace tavik
