// The server engine against a real throwaway server: values bound and read back
// unchanged, errors that say why (and never the password), a lost connection
// told apart, savepoints, the schema and its least-privilege roles.
#include "storage/postgres_engine.h"

#include <gtest/gtest.h>

#include <thread>

#include "common/testsupport/test_support.h"
#include "storage/postgres_schema.h"
#include "storage/testsupport/pg_cluster.h"

namespace tavik {
namespace {

using test::PgRole;

// Checks text and count together: literals, a quoted identifier, a doubled quote and a -- comment
// keep their ?, and a self-numbered text stays as it is with count 2.
TEST(NumberPlaceholders, NumbersOnlyBarePlaceholders) {
  struct Case {
    const char* sql;
    const char* expected;
    int count;
  };
  const Case cases[] = {
      {"SELECT 1", "SELECT 1", 0},
      {"INSERT INTO t (a, b) VALUES (?, ?)", "INSERT INTO t (a, b) VALUES ($1, $2)", 2},
      {"SELECT '?' || ? FROM \"odd?name\" WHERE x = ?", "SELECT '?' || $1 FROM \"odd?name\" WHERE x = $2", 2},
      {"SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1", 1},
      {"SELECT ? -- why?\n, ?", "SELECT $1 -- why?\n, $2", 2},
      {"SELECT $1::text WHERE length($1) < $2", "SELECT $1::text WHERE length($1) < $2", 2},
  };
  for (const Case& c : cases) {
    // Starts at -1 so a call that never sets count fails the check.
    int count = -1;
    EXPECT_EQ(NumberPlaceholders(QString::fromUtf8(c.sql), &count), QString::fromUtf8(c.expected)) << c.sql;
    EXPECT_EQ(count, c.count) << c.sql;
  }
}

class PgEngineTest : public test::PgTestCase {
 protected:
  void SetUp() override {
    PgTestCase::SetUp();
    // Skips the open when the base setup skipped or failed.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(db.Open(Connection(PgRole::Owner)).ok());
  }
  PgDatabase db;
};

TEST_F(PgEngineTest, BoundValuesComeBackUnchanged) {
  ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (i bigint, d double precision, s text)")).ok());
  struct Row {
    qint64 i;
    double d;
    QString s;
  };
  // The second integer is 2^53 + 1, which no double holds, so it returns equal only if bigint
  // travels as exact text; the strings carry quotes, SQL, a ? and a $1 that must stay data.
  const Row rows[] = {
      {0, 0.5, QStringLiteral("plain")},
      {9007199254740993LL, -1.25e10, QStringLiteral("it's; DROP TABLE t; --")},
      {-42, 3.0, QStringLiteral("CAFÉ ? $1 \\ \"q\"")},
  };
  Result<PgStatement> insert = db.Prepare(QStringLiteral("INSERT INTO t (i, d, s) VALUES (?, ?, ?)"));
  ASSERT_TRUE(insert.ok()) << insert.status().message().toStdString();
  for (const Row& row : rows) {
    ASSERT_TRUE(insert->BindAll(row.i, row.d, row.s).ok());
    ASSERT_TRUE(insert->Run().ok());
    EXPECT_EQ(db.Changes(), 1);
  }
  ASSERT_TRUE(insert->BindAll(qint64(7), 1.0, QString()).ok());
  // A null QString binds empty text; BindNull then makes column s a real NULL, read back through
  // row 7.
  ASSERT_TRUE(insert->BindNull(3).ok());
  ASSERT_TRUE(insert->Run().ok());

  Result<PgStatement> select = db.Prepare(QStringLiteral("SELECT i, d, s FROM t WHERE i = ?"));
  ASSERT_TRUE(select.ok());
  for (const Row& row : rows) {
    ASSERT_TRUE(select->BindAll(row.i).ok());
    Result<bool> next = select->Next();
    ASSERT_TRUE(next.ok() && *next) << row.s.toStdString();
    EXPECT_EQ(select->Int(0), row.i);
    EXPECT_DOUBLE_EQ(select->Double(1), row.d);
    EXPECT_EQ(select->Text(2), row.s);
    // Looks column s up by its name in upper case and expects the same value.
    EXPECT_EQ(*select->Text(QStringLiteral("S")), row.s);
    // Each key matches one row, so a second Next answers false.
    EXPECT_FALSE(*select->Next());
  }
  ASSERT_TRUE(select->BindAll(qint64(7)).ok());
  ASSERT_TRUE(*select->Next());
  EXPECT_TRUE(select->IsNull(2));
  // The server folds unquoted names to lower case, so "T" finds table t.
  Result<bool> table = db.HasTable(QStringLiteral("T"));
  EXPECT_TRUE(table.ok() && *table);
}

// Both objects share one server-side statement but each holds its own result, so stepping them in
// turn leaves each on its own second row.
TEST_F(PgEngineTest, TwoStatementsReadAtOnce) {
  ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (i int); INSERT INTO t VALUES (1), (2), (3)")).ok());
  Result<PgStatement> a = db.Prepare(QStringLiteral("SELECT i FROM t ORDER BY i"));
  Result<PgStatement> b = db.Prepare(QStringLiteral("SELECT i FROM t ORDER BY i"));
  ASSERT_TRUE(a.ok() && b.ok());
  ASSERT_TRUE(*a->Next());
  ASSERT_TRUE(*b->Next());
  ASSERT_TRUE(*b->Next());
  ASSERT_TRUE(*a->Next());
  EXPECT_EQ(a->Int(0), 2);
  EXPECT_EQ(b->Int(0), 2);
}

// An unknown table fails at prepare with 42P01, mapped to NotFound; the message names the table
// and the code.
TEST_F(PgEngineTest, ErrorsCarryTheServersReason) {
  Result<PgStatement> bad = db.Prepare(QStringLiteral("SELECT nothing FROM nowhere WHERE x = ?"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.status().kind(), ErrorKind::NotFound);
  EXPECT_TRUE(bad.status().message().contains(QLatin1String("nowhere"))) << bad.status().message().toStdString();
  EXPECT_TRUE(bad.status().message().contains(QLatin1String("42P01")));
}

// The inner Begin is a savepoint whose rollback drops only row 2; later a duplicate key aborts the
// transaction, COMMIT is answered with ROLLBACK, and row 3 goes with it, leaving "1".
TEST_F(PgEngineTest, SavepointsNestAndAFailedTransactionIsNotCommitted) {
  ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (i int PRIMARY KEY)")).ok());
  Result<PgStatement*> insert = db.Cached(QStringLiteral("INSERT INTO t VALUES (?)"));
  ASSERT_TRUE(insert.ok());
  ASSERT_TRUE(db.Begin().ok());
  ASSERT_TRUE((*insert)->BindAll(1).ok() && (*insert)->Run().ok());
  ASSERT_TRUE(db.Begin().ok());
  ASSERT_TRUE((*insert)->BindAll(2).ok() && (*insert)->Run().ok());
  ASSERT_TRUE(db.Rollback().ok());
  ASSERT_TRUE(db.Commit().ok());
  EXPECT_EQ(db.TransactionDepth(), 0);

  ASSERT_TRUE(db.Begin().ok());
  ASSERT_TRUE((*insert)->BindAll(3).ok() && (*insert)->Run().ok());
  ASSERT_TRUE((*insert)->BindAll(1).ok());
  EXPECT_FALSE((*insert)->Run().ok());  // a duplicate key fails the whole transaction
  const Status commit = db.Commit();
  EXPECT_EQ(commit.kind(), ErrorKind::Aborted);

  Result<PgStatement> all = db.Prepare(QStringLiteral("SELECT string_agg(i::text, ',' ORDER BY i) FROM t"));
  ASSERT_TRUE(all.ok() && *all->Next());
  EXPECT_EQ(all->Text(0), QStringLiteral("1"));
}

TEST_F(PgEngineTest, WrongCredentialsSayWhyWithoutThePassword) {
  const QString wrong = QStringLiteral("Wr0ngSecret-%1").arg(database);
  PgDatabase other;
  const Status s = other.Open(cluster->ConnectionString(PgRole::Writer, database, wrong));
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.kind(), ErrorKind::Invalid);
  EXPECT_TRUE(s.message().contains(QLatin1String("password authentication failed"))) << s.message().toStdString();
  // The message must hold the server's reason but never the password that was tried.
  EXPECT_FALSE(s.message().contains(wrong));
  EXPECT_FALSE(other.IsOpen());
}

TEST_F(PgEngineTest, TheSchemaIsMadeOnceAndRolesGetLeastPrivilege) {
  PgDatabase reader;
  ASSERT_TRUE(reader.Open(Connection(PgRole::Reader)).ok());
  // Before any grants the reader cannot make the schema and gets a permission error.
  const Status early = EnsureServerSchema(reader);
  EXPECT_EQ(early.kind(), ErrorKind::Invalid) << early.message().toStdString();
  EXPECT_TRUE(early.message().contains(QLatin1String("permission denied"))) << early.message().toStdString();

  // Several first indexers at once: one makes the tables, none fails.
  std::vector<Status> made(4);
  // Four owner connections make the schema at once, and each must succeed whichever one creates
  // the tables.
  std::vector<std::thread> threads;
  for (Status& status : made)
    threads.emplace_back([&status, this] {
      PgDatabase owner;
      status = owner.Open(Connection(PgRole::Owner));
      if (status.ok()) status = EnsureServerSchema(owner);
    });
  for (std::thread& t : threads) t.join();
  for (const Status& s : made) EXPECT_TRUE(s.ok()) << s.message().toStdString();

  // After grants to the writer and reader roles, both pass the schema check; the writer may insert
  // rows but not create tables.
  ASSERT_TRUE(cluster
                  ->AdminExecute(database, ServerGrants(test::PgCluster::RoleName(PgRole::Writer),
                                                        test::PgCluster::RoleName(PgRole::Reader)))
                  .ok());
  EXPECT_TRUE(EnsureServerSchema(reader).ok());
  PgDatabase writer;
  ASSERT_TRUE(writer.Open(Connection(PgRole::Writer)).ok());
  EXPECT_TRUE(EnsureServerSchema(writer).ok());
  const QString insert = QStringLiteral("INSERT INTO tblWords (Word, WordKey) VALUES (?, ?)");
  Result<PgStatement> byWriter = writer.Prepare(insert);
  ASSERT_TRUE(byWriter.ok());
  ASSERT_TRUE(byWriter->BindAll(QStringLiteral("House"), QStringLiteral("house")).ok());
  EXPECT_TRUE(byWriter->Run().ok());
  EXPECT_FALSE(writer.Execute(QStringLiteral("CREATE TABLE tblOther (i int)")).ok());

  Result<PgStatement> byReader = reader.Prepare(insert);
  // The reader's insert may fail at prepare, bind or run; whichever step fails, its kind must be
  // Invalid.
  Status refused = byReader.ok() ? byReader->BindAll(QStringLiteral("Mouse"), QStringLiteral("mouse")) : byReader.status();
  if (refused.ok()) refused = byReader->Run();
  EXPECT_EQ(refused.kind(), ErrorKind::Invalid);
  Result<PgStatement> read = reader.Prepare(QStringLiteral("SELECT Word FROM tblWords WHERE WordKey = ?"));
  ASSERT_TRUE(read.ok());
  ASSERT_TRUE(read->BindAll(QStringLiteral("house")).ok());
  ASSERT_TRUE(*read->Next());
  EXPECT_EQ(read->Text(0), QStringLiteral("House"));
}

// Last: it takes the shared server down and brings it back.
TEST_F(PgEngineTest, ALostServerIsToldApart) {
  // The SELECT is prepared before the server dies, so its first Next is what meets the lost
  // connection.
  ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (i int)")).ok());
  Result<PgStatement> select = db.Prepare(QStringLiteral("SELECT count(*) FROM t"));
  ASSERT_TRUE(select.ok());
  ASSERT_TRUE(cluster->Kill().ok());
  Result<bool> row = select->Next();
  ASSERT_FALSE(row.ok());
  EXPECT_EQ(row.status().kind(), ErrorKind::IoError);
  EXPECT_TRUE(row.status().message().contains(QLatin1String("connection to the word index server was lost")))
      << row.status().message().toStdString();
  EXPECT_TRUE(db.Lost());
  // The restarted server still has table t, empty, for a new connection.
  ASSERT_TRUE(cluster->Restart().ok());
  PgDatabase again;
  ASSERT_TRUE(again.Open(Connection(PgRole::Owner)).ok());
  Result<PgStatement> count = again.Prepare(QStringLiteral("SELECT count(*) FROM t"));
  ASSERT_TRUE(count.ok() && *count->Next());
  EXPECT_EQ(count->Int(0), 0);
}

}  // namespace
}  // namespace tavik
