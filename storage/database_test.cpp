// The database layer: keyed stores stay private and refuse a wrong key without
// touching the file, values only travel bound, transactions nest, and the folded
// key makes letter case irrelevant for every alphabet.
#include "storage/database.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include "common/testsupport/test_support.h"
#include "storage/testsupport/failing_engine.h"

namespace tavik {
namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros return void; a file that cannot be
// opened fails the test and yields empty bytes.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// Each test gets a fresh temporary directory, removed with the fixture, so store names can repeat
// across tests.
class DatabaseTest : public ::testing::Test {
 protected:
  QString PathOf(const QString& name) const { return m_dir.filePath(name); }

  // A keyed store with one row in table t.
  QString MakeStore(const QString& name, const QString& password) {
    // The insert statement is declared after db and so is destroyed before the connection at
    // return; the store is closed by then and its bytes can be read from disk.
    const QString path = PathOf(name);
    Database db;
    EXPECT_TRUE(db.Open(path, password, OpenMode::Create).ok());
    EXPECT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (Id INTEGER PRIMARY KEY, Name TEXT);")).ok());
    Result<Statement> insert = db.Prepare(QStringLiteral("INSERT INTO t (Name) VALUES (?);"));
    EXPECT_TRUE(insert.ok());
    EXPECT_TRUE(insert->BindAll(QStringLiteral("first")).ok());
    EXPECT_TRUE(insert->Run().ok());
    return path;
  }

  QTemporaryDir m_dir;
};

TEST(CipherTest, EngineEncrypts) {
  // CheckCipherActive is called again only to print its message when the first call failed.
  EXPECT_TRUE(CheckCipherActive().ok()) << CheckCipherActive().message().toStdString();
}

// A keyed file must not start with the plain SQLite magic header, must be a whole number of
// 4096-byte pages, and must refuse to open without its password, leaving the Database closed.
TEST_F(DatabaseTest, KeyedStoreIsNotPlainSqliteAndUsesFourKilobytePages) {
  const QString path = MakeStore(QStringLiteral("keyed.mdb"), QStringLiteral("secret"));
  const QByteArray bytes = FileBytes(path);
  ASSERT_GE(bytes.size(), 16);
  EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
  EXPECT_EQ(bytes.size() % 4096, 0);

  Database plain;
  EXPECT_FALSE(plain.Open(path, QString(), OpenMode::ReadWrite).ok());
  EXPECT_FALSE(plain.IsOpen());
}

// The same store written without a password keeps the plain header, and the engine itself reports
// page_size 4096.
TEST_F(DatabaseTest, PlainStoreHasPlainHeaderAndFourKilobytePages) {
  const QString path = MakeStore(QStringLiteral("plain.mdb"), QString());
  const QByteArray bytes = FileBytes(path);
  EXPECT_TRUE(bytes.startsWith("SQLite format 3"));
  Database db;
  ASSERT_TRUE(db.Open(path, QString(), OpenMode::ReadOnly).ok());
  Result<Statement> st = db.Prepare(QStringLiteral("PRAGMA page_size;"));
  ASSERT_TRUE(st.ok());
  ASSERT_TRUE(st->Next().value_or(false));
  EXPECT_EQ(st->Int(0), 4096);
}

// The file's SHA-256 is taken before and after three wrong-password opens, one per OpenMode,
// Create included, so none of them may rewrite the file; each must fail as Corrupt and stay
// closed. The right password still reads the row MakeStore wrote.
TEST_F(DatabaseTest, WrongPasswordFailsCleanlyAndLeavesFileUnchanged) {
  const QString path = MakeStore(QStringLiteral("keyed.mdb"), QStringLiteral("secret"));
  const QByteArray before = QCryptographicHash::hash(FileBytes(path), QCryptographicHash::Sha256);
  for (OpenMode mode : {OpenMode::ReadWrite, OpenMode::Create, OpenMode::ReadOnly}) {
    Database db;
    const Status status = db.Open(path, QStringLiteral("wrong"), mode);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.kind(), ErrorKind::Corrupt);
    EXPECT_FALSE(db.IsOpen());
  }
  EXPECT_EQ(QCryptographicHash::hash(FileBytes(path), QCryptographicHash::Sha256), before);

  Database right;
  ASSERT_TRUE(right.Open(path, QStringLiteral("secret"), OpenMode::ReadWrite).ok());
  Result<Statement> st = right.Prepare(QStringLiteral("SELECT Name FROM t;"));
  ASSERT_TRUE(st.ok());
  ASSERT_TRUE(st->Next().value_or(false));
  EXPECT_EQ(st->Text(0), QStringLiteral("first"));
}

// Neither ReadWrite nor ReadOnly may make a file that is not there; both report NotFound, and the
// path still does not exist afterwards.
TEST_F(DatabaseTest, MissingFileIsNotCreatedUnlessAsked) {
  Database db;
  EXPECT_EQ(db.Open(PathOf(QStringLiteral("none.mdb")), QStringLiteral("k"), OpenMode::ReadWrite).kind(),
            ErrorKind::NotFound);
  EXPECT_EQ(db.Open(PathOf(QStringLiteral("none.mdb")), QStringLiteral("k"), OpenMode::ReadOnly).kind(),
            ErrorKind::NotFound);
  EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("none.mdb"))));
}

// A store is made whole or not at all: a failed build leaves no file, a stale
// partial file from a crash is replaced, and the store appears only when complete.
TEST_F(DatabaseTest, AStoreFileAppearsOnlyWhenComplete) {
  // The first build makes a table and then fails, so CreateStoreFile must pass on that IoError and
  // leave neither the store nor its ".part" sibling.
  const QString path = PathOf(QStringLiteral("made.mdb"));
  auto table = [](Database& db) { return db.Execute(QStringLiteral("CREATE TABLE t (x);")); };
  const Status failed = CreateStoreFile(path, QStringLiteral("k"), [&](Database& db) {
    EXPECT_TRUE(table(db).ok());
    return Status::Error(ErrorKind::IoError, QStringLiteral("disk full"));
  });
  EXPECT_EQ(failed.kind(), ErrorKind::IoError);
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));

  // Stale ".part" and "-journal" files are planted before the second build; a successful build
  // must replace the first and remove the second.
  test::WriteFile(path + QStringLiteral(".part"), QByteArray(4096, 'x'));
  test::WriteFile(path + QStringLiteral("-journal"), QByteArray(4096, 'j'));  // of an interrupted older store
  ASSERT_TRUE(CreateStoreFile(path, QStringLiteral("k"), [&](Database& db) {
                // The store's name is checked from inside build, so the file must still be unnamed
                // while it is being filled.
                EXPECT_FALSE(QFile::exists(path)) << "not under its name while it is made";
                return table(db);
              }).ok());
  EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
  EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
  Database db;
  ASSERT_TRUE(db.Open(path, QStringLiteral("k"), OpenMode::ReadWrite).ok());
  EXPECT_TRUE(db.Execute(QStringLiteral("INSERT INTO t VALUES (1);")).ok());
}

// Quotes, SQL-like text and non-ASCII text must come back byte for byte when bound, and columns
// must be found by name in any letter case.
TEST_F(DatabaseTest, BoundValuesAreStoredVerbatimAndColumnsReadByAnyCase) {
  Database db;
  ASSERT_TRUE(db.Open(PathOf(QStringLiteral("v.mdb")), QStringLiteral("k"), OpenMode::Create).ok());
  ASSERT_TRUE(
      db.Execute(QStringLiteral("CREATE TABLE t (Id INTEGER PRIMARY KEY, Name TEXT, N INTEGER);")).ok());
  Result<Statement> insert = db.Prepare(QStringLiteral("INSERT INTO t (Name, N) VALUES (?, ?);"));
  ASSERT_TRUE(insert.ok());
  // The last value is a null QString. It is inserted but never looked up, because the select loop
  // stops one short: `Name = ?` never matches NULL in SQL.
  const QStringList values = {QStringLiteral("it's"), QStringLiteral("a'); DROP TABLE t; --"),
                              QStringLiteral("SELECT * FROM t"), QStringLiteral("Ünïcødé ✓"), QString()};
  for (int i = 0; i < values.size(); ++i) {
    ASSERT_TRUE(insert->BindAll(values[i], i).ok());
    ASSERT_TRUE(insert->Run().ok());
    // The table is fresh and has an INTEGER PRIMARY KEY, so the row ids run 1, 2, 3, … in step
    // with i.
    EXPECT_EQ(db.LastInsertId(), i + 1);
    EXPECT_EQ(db.Changes(), 1);
  }
  Result<Statement> select = db.Prepare(QStringLiteral("SELECT Id, Name, N FROM t WHERE Name = ?;"));
  ASSERT_TRUE(select.ok());
  for (int i = 0; i + 1 < values.size(); ++i) {
    ASSERT_TRUE(select->BindAll(values[i]).ok());
    ASSERT_TRUE(select->Next().value_or(false)) << values[i].toStdString();
    EXPECT_EQ(select->Text(QStringLiteral("name")).value_or(QString()), values[i]);
    EXPECT_EQ(select->Int(QStringLiteral("n")).value_or(-1), i);
    EXPECT_EQ(select->ColumnIndex(QStringLiteral("ID")), 0);
    EXPECT_FALSE(select->Int(QStringLiteral("missing")).ok());
    // Each name matches exactly one row, so a second Next must report the end.
    EXPECT_FALSE(select->Next().value_or(true));
  }
}

// A prepare error must carry both the engine's text and the SQL that failed. Prepare accepts a
// single statement only, so two statements in one text fail.
TEST_F(DatabaseTest, ErrorsCarryEngineMessageAndStatement) {
  Database db;
  ASSERT_TRUE(db.Open(PathOf(QStringLiteral("e.mdb")), QStringLiteral("k"), OpenMode::Create).ok());
  Result<Statement> bad = db.Prepare(QStringLiteral("SELECT nothing FROM nowhere;"));
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.status().message().contains(QStringLiteral("no such table")));
  EXPECT_TRUE(bad.status().message().contains(QStringLiteral("SELECT nothing FROM nowhere;")));
  EXPECT_FALSE(db.Prepare(QStringLiteral("SELECT 1; SELECT 2;")).ok());

  ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE u (K TEXT UNIQUE);")).ok());
  Result<Statement> insert = db.Prepare(QStringLiteral("INSERT INTO u (K) VALUES (?);"));
  ASSERT_TRUE(insert->BindAll(QStringLiteral("x")).ok());
  ASSERT_TRUE(insert->Run().ok());
  ASSERT_TRUE(insert->BindAll(QStringLiteral("x")).ok());
  // The second insert of "x" breaks the UNIQUE constraint. The statement is then re-bound with "y"
  // to show that a failed Run leaves it usable.
  const Status dup = insert->Run();
  EXPECT_FALSE(dup.ok());
  EXPECT_TRUE(dup.message().contains(QStringLiteral("UNIQUE")));
  ASSERT_TRUE(insert->BindAll(QStringLiteral("y")).ok());
  EXPECT_TRUE(insert->Run().ok()) << "a failed run leaves the statement reusable";
}

// Builds up depth 2 with nested guards. The first inner guard ends without Commit, so only its
// savepoint is undone and one row remains. The second inner guard commits, and the outer commit
// keeps rows 1 and 3. An abandoned top-level guard undoes row 4, and a Commit or Rollback at depth
// 0 fails.
TEST_F(DatabaseTest, TransactionsNestAndGuardRollsBack) {
  Database db;
  ASSERT_TRUE(db.Open(PathOf(QStringLiteral("t.mdb")), QStringLiteral("k"), OpenMode::Create).ok());
  ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (V INTEGER);")).ok());
  // The count lambda yields -1 when preparing or stepping fails, which keeps that case apart from
  // any real count.
  auto count = [&] {
    Result<Statement> st = db.Prepare(QStringLiteral("SELECT count(*) FROM t;"));
    return st.ok() && st->Next().value_or(false) ? st->Int(0) : -1;
  };
  {
    Transaction outer(db);
    ASSERT_TRUE(outer.status().ok());
    ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO t VALUES (1);")).ok());
    {
      Transaction inner(db);
      ASSERT_TRUE(inner.status().ok());
      EXPECT_EQ(db.TransactionDepth(), 2);
      ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO t VALUES (2);")).ok());
    }  // inner rolled back
    EXPECT_EQ(count(), 1);
    {
      Transaction inner(db);
      ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO t VALUES (3);")).ok());
      ASSERT_TRUE(inner.Commit().ok());
    }
    ASSERT_TRUE(outer.Commit().ok());
  }
  EXPECT_EQ(db.TransactionDepth(), 0);
  EXPECT_EQ(count(), 2);
  {
    Transaction abandoned(db);
    ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO t VALUES (4);")).ok());
  }
  EXPECT_EQ(count(), 2);
  EXPECT_FALSE(db.Commit().ok());
  EXPECT_FALSE(db.Rollback().ok());
}

TEST_F(DatabaseTest, CachedStatementsArePreparedOnceAndDroppedOnClose) {
  Database db;
  ASSERT_TRUE(db.Open(PathOf(QStringLiteral("c.mdb")), QStringLiteral("k"), OpenMode::Create).ok());
  const QString sql = QStringLiteral("SELECT ? + 1;");
  Result<Statement*> first = db.Cached(sql);
  ASSERT_TRUE(first.ok());
  Result<Statement*> second = db.Cached(sql);
  ASSERT_TRUE(second.ok());
  // These are pointers, so equality means the cache handed back the same Statement object both
  // times. 41 bound to `? + 1` gives 42.
  EXPECT_EQ(*first, *second);
  ASSERT_TRUE((*first)->BindAll(41).ok());
  ASSERT_TRUE((*first)->Next().value_or(false));
  EXPECT_EQ((*first)->Int(0), 42);
  // Text that does not prepare is reported as an error and is not cached.
  EXPECT_FALSE(db.Cached(QStringLiteral("SELECT FROM")).ok());
  db.Close();
  EXPECT_FALSE(db.Cached(sql).ok()) << "a closed store prepares nothing";
}

// The table name is written with a doubled quote, so its real name is odd"name. HasColumn must
// match WORD against Word. Each value_or fallback is the opposite of the expected answer, so an
// error fails the check.
TEST_F(DatabaseTest, SchemaQuestionsAndTheStoresOwnVersion) {
  Database db;
  ASSERT_TRUE(db.Open(PathOf(QStringLiteral("s.mdb")), QStringLiteral("k"), OpenMode::Create).ok());
  EXPECT_EQ(db.Dialect(), SqlDialect::SQLite);
  EXPECT_EQ(db.SchemaVersion().value_or(-1), 0);
  ASSERT_TRUE(
      db.Execute(QStringLiteral("CREATE TABLE \"odd\"\"name\" (Id INTEGER PRIMARY KEY, Word TEXT);")).ok());
  struct Case {
    QString table, column;
    bool hasTable, hasColumn;
  };
  const Case cases[] = {
      {QStringLiteral("odd\"name"), QStringLiteral("Word"), true, true},
      {QStringLiteral("odd\"name"), QStringLiteral("WORD"), true, true},
      {QStringLiteral("odd\"name"), QStringLiteral("Missing"), true, false},
      {QStringLiteral("other"), QStringLiteral("Word"), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(db.HasTable(c.table).value_or(!c.hasTable), c.hasTable) << c.table.toStdString();
    EXPECT_EQ(db.HasColumn(c.table, c.column).value_or(!c.hasColumn), c.hasColumn) << c.column.toStdString();
  }
  {
    // The version is set inside a guard that never commits, so it must read back 0. Set outside
    // any transaction, it sticks at 7.
    Transaction undone(db);
    ASSERT_TRUE(db.SetSchemaVersion(7).ok());
  }
  EXPECT_EQ(db.SchemaVersion().value_or(-1), 0) << "the version goes with its transaction";
  ASSERT_TRUE(db.SetSchemaVersion(7).ok());
  EXPECT_EQ(db.SchemaVersion().value_or(-1), 7);
}

TEST(SqlDialectTest, InsertOrIgnoreAndRowsPerStatement) {
  const QStringList columns = {QStringLiteral("A"), QStringLiteral("B")};
  struct Case {
    SqlDialect dialect;
    int rows;
    QString sql;
  };
  // SQLite expresses "ignore on conflict" as INSERT OR IGNORE, while PostgreSQL appends ON
  // CONFLICT DO NOTHING. Each row adds one parenthesised group of placeholders.
  const Case cases[] = {
      {SqlDialect::SQLite, 1, QStringLiteral("INSERT OR IGNORE INTO t (A, B) VALUES (?, ?);")},
      {SqlDialect::SQLite, 2, QStringLiteral("INSERT OR IGNORE INTO t (A, B) VALUES (?, ?), (?, ?);")},
      {SqlDialect::PostgreSQL, 2,
       QStringLiteral("INSERT INTO t (A, B) VALUES (?, ?), (?, ?) ON CONFLICT DO NOTHING;")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InsertOrIgnoreSql(c.dialect, QStringLiteral("t"), columns, c.rows), c.sql);

  struct Rows {
    int maxParameters, columns, wanted, expected;
  };
  // The expected rows are the parameter limit divided by the column count, rounded down and capped
  // at the rows wanted: 999/4 gives 249, which caps 500 at 249 and leaves 64 as it is, and 100/4
  // gives 25. The result never falls below 1 (3/4 still gives 1), and zero columns leave the
  // wanted count unchanged.
  const Rows rows[] = {
      {999, 4, 64, 64}, {999, 4, 500, 249}, {100, 4, 64, 25}, {3, 4, 64, 1}, {999, 0, 64, 64}};
  for (const Rows& r : rows)
    EXPECT_EQ(RowsPerStatement(r.maxParameters, r.columns, r.wanted), r.expected)
        << r.maxParameters << " " << r.wanted;
}

// The fault hook: the armed write fails as an I/O error would, once; reads and the
// writes around it pass, and the statement stays usable.
TEST_F(DatabaseTest, TheFailingEngineFailsExactlyTheArmedWrite) {
  test::FailingEngine engine(LocalSqlEngine());
  Database db;
  ASSERT_TRUE(db.Open(engine, PathOf(QStringLiteral("f.mdb")), QStringLiteral("k"), OpenMode::Create).ok());
  ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (V INTEGER);")).ok());
  Result<Statement*> insert = db.Cached(QStringLiteral("INSERT INTO t (V) VALUES (?);"));
  Result<Statement*> count = db.Cached(QStringLiteral("SELECT count(*) FROM t;"));
  ASSERT_TRUE(insert.ok() && count.ok());
  // Arms the third counted write. Of the four inserts only the third must fail with IoError. Each
  // loop first runs the count select, which must not fail, and afterwards three rows remain.
  engine.FailWrite(3);
  std::vector<ErrorKind> kinds;
  for (int v = 1; v <= 4; ++v) {
    ASSERT_TRUE((*count)->Next().value_or(false)) << "reads are not counted";
    (*count)->Reset();
    Status s = (*insert)->BindAll(v);
    if (s.ok()) s = (*insert)->Run();
    kinds.push_back(s.kind());
  }
  EXPECT_EQ(kinds, (std::vector<ErrorKind>{ErrorKind::Ok, ErrorKind::Ok, ErrorKind::IoError, ErrorKind::Ok}));
  EXPECT_TRUE(engine.Failed());
  EXPECT_EQ(engine.Writes(), 4);
  ASSERT_TRUE((*count)->Next().value_or(false));
  EXPECT_EQ((*count)->Int(0), 3);
}

// Pairs that differ only in letter case must give the same key: Latin, a decomposed accent, Greek
// with its final sigma, and Æ/Ø. Pairs that differ by an accent or a letter must not.
TEST(FoldKeyTest, IgnoresCaseForEveryAlphabet) {
  struct Case {
    QString a, b;
    bool same;
  };
  const Case cases[] = {
      {QStringLiteral("House"), QStringLiteral("house"), true},
      {QStringLiteral("CAFÉ"), QStringLiteral("café"), true},
      {QStringLiteral("cafe\u0301"), QStringLiteral("CAFÉ"), true},  // decomposed accent
      {QStringLiteral("ΣΟΦΙΑ"), QStringLiteral("σοφια"), true},
      {QStringLiteral("ÆRØ"), QStringLiteral("ærø"), true},
      {QStringLiteral("cafe"), QStringLiteral("café"), false},
      {QStringLiteral("house"), QStringLiteral("houses"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FoldKey(c.a) == FoldKey(c.b), c.same) << c.a.toStdString() << " / " << c.b.toStdString();
  }
}

}  // namespace
}  // namespace tavik
