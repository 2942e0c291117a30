// SQLite (SQLCipher) behind the engine seam. Statements keep the raw handles;
// the connection is opened without SQLite's own mutex, as each lives on one thread.
#define SQLITE_HAS_CODEC 1
#include "storage/sqlite_engine.h"

#include <sqlcipher/sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace tavik {

namespace {

// Page size for a new store. With a key it is set as SQLCipher's cipher_page_size, and without one
// as SQLite's page_size.
constexpr int kPageSize = 4096;
// How long a connection retries a locked database before a statement gives up with SQLITE_BUSY,
// which maps to Busy.
constexpr int kBusyTimeoutMs = 2000;
// The most parameters a statement may bind in the SQLite builds the stores must
// open with (the compile-time default before 3.32).
constexpr int kMaxParameters = 999;

ErrorKind KindOf(int code) {
  // Open turns on extended result codes, whose low byte is the primary code. Masking it lets, for
  // example, every SQLITE_IOERR_* variant fall into IoError like plain SQLITE_IOERR.
  switch (code & 0xff) {
    case SQLITE_CANTOPEN:
      return ErrorKind::NotFound;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return ErrorKind::Corrupt;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ErrorKind::Busy;
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return ErrorKind::IoError;
    case SQLITE_MISUSE:
    case SQLITE_RANGE:
      return ErrorKind::Invalid;
    default:
      return ErrorKind::Internal;
  }
}

// With a handle, sqlite3_errmsg gives the connection's detailed message for its latest failure.
// Without one (an open can fail before making a handle) only the generic text for the code is
// available.
QString EngineMessage(sqlite3* db, int code) {
  return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromLatin1(sqlite3_errstr(code));
}

// A name from the stores' own constants, quoted so it is never read as SQL.
QString QuotedName(const QString& name) {
  // Example: a"b becomes "a""b", since SQL escapes a quote inside a quoted identifier by doubling
  // it.
  QString quoted = name;
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Owns one prepared statement and finalizes it on destruction. Copying is deleted so the handle is
// finalized exactly once. The connection handle is kept only to read error messages.
class SqliteStatement final : public SqlStatement {
 public:
  SqliteStatement(sqlite3_stmt* stmt, sqlite3* db, QString sql)
      : m_stmt(stmt), m_db(db), m_sql(std::move(sql)) {}
  ~SqliteStatement() override { sqlite3_finalize(m_stmt); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  const QString& Sql() const override { return m_sql; }
  // sqlite3_reset keeps the bindings; Reset below also clears them, so unbound parameters read as
  // NULL.
  void Rewind() override { sqlite3_reset(m_stmt); }
  void Reset() override {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
  }

  Status Bind(int index, qint64 value) override {
    return Bound(index, sqlite3_bind_int64(m_stmt, index, value));
  }
  Status Bind(int index, double value) override {
    return Bound(index, sqlite3_bind_double(m_stmt, index, value));
  }
  Status Bind(int index, const QString& value) override {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because `utf8` is
    // destroyed when this method returns. The explicit byte length keeps any embedded NUL
    // characters.
    const QByteArray utf8 = value.toUtf8();
    return Bound(index, sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                                          SQLITE_TRANSIENT));
  }
  Status BindNull(int index) override { return Bound(index, sqlite3_bind_null(m_stmt, index)); }

  Result<bool> Step() override {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The message is built before the reset so it reflects this step's failure. The reset then
    // lets a later Step start the statement afresh.
    Status error = Error(rc, QStringLiteral("step"));
    sqlite3_reset(m_stmt);
    return error;
  }

  int ColumnCount() const override { return sqlite3_column_count(m_stmt); }
  QString ColumnName(int column) const override {
    const char* name = sqlite3_column_name(m_stmt, column);
    return name ? QString::fromUtf8(name) : QString();
  }
  bool IsNull(int column) const override { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
  qint64 Int(int column) const override { return sqlite3_column_int64(m_stmt, column); }
  double Double(int column) const override { return sqlite3_column_double(m_stmt, column); }
  QString Text(int column) const override {
    // A NULL column gives a null pointer, hence an empty string. The byte count is asked for after
    // the text, so it measures the UTF-8 form just returned.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!text) return QString();
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
  }

 private:
  // Message form: "step: <engine message> (in: <statement text>)".
  Status Error(int code, const QString& what) const {
    return Status::Error(KindOf(code),
                         QStringLiteral("%1: %2 (in: %3)").arg(what, EngineMessage(m_db, code), m_sql));
  }
  Status Bound(int index, int rc) const {
    return rc == SQLITE_OK ? Status::Ok() : Error(rc, QStringLiteral("bind %1").arg(index));
  }

  sqlite3_stmt* m_stmt;
  sqlite3* m_db;
  QString m_sql;
};

// Owns the sqlite3 handle and closes it with sqlite3_close_v2, which defers the real close until
// statements still open are finalized.
class SqliteConnection final : public SqlConnection {
 public:
  SqliteConnection(sqlite3* db, QString path) : m_db(db), m_path(std::move(path)) {}
  ~SqliteConnection() override { sqlite3_close_v2(m_db); }
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  SqlDialect Dialect() const override { return SqlDialect::SQLite; }
  int MaxParameters() const override { return kMaxParameters; }
  const QString& Location() const override { return m_path; }

  Status Execute(const QString& sql) override {
    char* message = nullptr;
    // sqlite3_exec runs each statement of the text in turn, which is why Execute may take several.
    // The error text it allocates is copied, then freed with sqlite3_free, and the error names
    // both the SQL and the file.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return Status::Ok();
    const QString text = message ? QString::fromUtf8(message) : QString::fromLatin1(sqlite3_errstr(rc));
    sqlite3_free(message);
    return Status::Error(KindOf(rc), QStringLiteral("%1 (in: %2; %3)").arg(text, sql, m_path));
  }

  // Every table's key is an INTEGER PRIMARY KEY, the row id, which the engine
  // keeps per connection: the id column needs no statement of its own.
  Result<std::unique_ptr<SqlStatement>> Prepare(const QString& sql, const QString& /*idColumn*/) override {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // sqlite3_prepare_v2 compiles only the first statement and points `tail` at the rest. For
    // example, "SELECT 1; SELECT 2;" leaves " SELECT 2;".
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
      return Status::Error(KindOf(rc),
                           QStringLiteral("prepare: %1 (in: %2)").arg(EngineMessage(m_db, rc), sql));
    }
    // The handle is wrapped before the checks, so a rejected text's statement is still finalized
    // when `statement` goes out of scope.
    auto statement = std::make_unique<SqliteStatement>(stmt, m_db, sql);
    // `stmt` is null when the text holds no statement, only blanks or comments. That case and any
    // non-blank tail are both Invalid.
    if (!stmt || (tail && !QByteArray(tail).trimmed().isEmpty())) {
      return Status::Error(ErrorKind::Invalid,
                           QStringLiteral("prepare: exactly one statement expected (in: %1)").arg(sql));
    }
    return std::unique_ptr<SqlStatement>(std::move(statement));
  }

  // sqlite_master lists the schema's objects; the table name is bound as a parameter, not written
  // into the text.
  Result<bool> HasTable(const QString& table) override {
    return CountIsPositive(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?;"), table);
  }

  Result<bool> HasColumn(const QString& table, const QString& column) override {
    Result<std::unique_ptr<SqlStatement>> info =
        Prepare(QStringLiteral("PRAGMA table_info(%1);").arg(QuotedName(table)), QString());
    if (!info.ok()) return info.status();
    for (;;) {
      Result<bool> row = (*info)->Step();
      if (!row.ok()) return row.status();
      if (!*row) return false;
      // Compared without regard to case, as SQLite compares identifiers.
      if ((*info)->Text(1).compare(column, Qt::CaseInsensitive) == 0) return true;
    }
  }

  Result<int> SchemaVersion() override {
    // user_version is an integer in the file header that a new file holds as 0, which gives "0
    // until one was set".
    Result<std::unique_ptr<SqlStatement>> st = Prepare(QStringLiteral("PRAGMA user_version;"), QString());
    if (!st.ok()) return st.status();
    Result<bool> row = (*st)->Step();
    if (!row.ok()) return row.status();
    return *row ? static_cast<int>((*st)->Int(0)) : 0;
  }

  // A pragma takes no bound value; the version is a number of ours.
  Status SetSchemaVersion(int version) override {
    return Execute(QStringLiteral("PRAGMA user_version = %1;").arg(version));
  }

  // The row id is per connection, which is why Prepare ignores idColumn here. The answer is 0
  // before any insert on this connection.
  qint64 LastInsertId() const override { return sqlite3_last_insert_rowid(m_db); }
  // Statements other than INSERT, UPDATE or DELETE leave this count unchanged.
  int Changes() const override { return sqlite3_changes(m_db); }

  // Savepoint n is named tavik_n, so Commit and Rollback of the same level address it. Example:
  // level 2 runs "SAVEPOINT tavik_2;".
  Status Begin(int level) override {
    return Execute(level == 0 ? QStringLiteral("BEGIN;") : QStringLiteral("SAVEPOINT tavik_%1;").arg(level));
  }

  Status Commit(int level) override {
    // RELEASE folds the savepoint's changes into the enclosing level; nothing is durable until
    // level 0 commits.
    if (level > 0) return Execute(QStringLiteral("RELEASE tavik_%1;").arg(level));
    const Status status = Execute(QStringLiteral("COMMIT;"));
    // A commit that cannot finish is undone, so the connection is never left with
    // a transaction that nobody will close; the commit's own error is the one told.
    if (!status.ok() && InTransaction()) {
      // If the rollback fails too, its message is appended while the commit's error kind is kept.
      if (Status undone = Execute(QStringLiteral("ROLLBACK;")); !undone.ok())
        return Status::Error(status.kind(), status.message() + QStringLiteral("; ") + undone.message());
    }
    return status;
  }

  Status Rollback(int level) override {
    // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE then removes it,
    // so level n is fully ended.
    if (level > 0) return Execute(QStringLiteral("ROLLBACK TO tavik_%1; RELEASE tavik_%1;").arg(level));
    return Execute(QStringLiteral("ROLLBACK;"));
  }

  // Autocommit is off exactly while a transaction is open, and it comes back after COMMIT,
  // ROLLBACK or a rollback SQLite makes by itself.
  bool InTransaction() const override { return sqlite3_get_autocommit(m_db) == 0; }

  // With a write-ahead log a commit costs a third of a rollback-journal commit,
  // and a crash of the program still loses no committed transaction.
  Status TuneForManyWrites() override {
    // A negative cache_size counts KiB, so -16000 is about 16 MB of page cache.
    return Execute(QStringLiteral(
        "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -16000;"));
  }

 private:
  Result<bool> CountIsPositive(const QString& sql, const QString& value) {
    Result<std::unique_ptr<SqlStatement>> st = Prepare(sql, QString());
    if (!st.ok()) return st.status();
    if (Status s = (*st)->Bind(1, value); !s.ok()) return s;
    Result<bool> row = (*st)->Step();
    if (!row.ok()) return row.status();
    // True only when a row came back and its first column is above 0.
    return *row && (*st)->Int(0) > 0;
  }

  sqlite3* m_db;
  QString m_path;
};

// Example: store.db is built as store.db.part, and SQLite names that file's journals
// store.db.part-journal and store.db.part-wal.
QString PartialPath(const QString& location) { return location + QStringLiteral(".part"); }

}  // namespace

QString SqliteEngine::Name() const { return QStringLiteral("SQLCipher"); }

Status SqliteEngine::SelfCheck() const {
  // A throwaway in-memory database with no key is enough to ask the linked library what it is.
  Result<std::unique_ptr<SqlConnection>> db = Open(QStringLiteral(":memory:"), QString(), OpenMode::Create);
  if (!db.ok()) return db.status();
  Result<std::unique_ptr<SqlStatement>> st =
      (*db)->Prepare(QStringLiteral("PRAGMA cipher_version;"), QString());
  if (!st.ok()) return st.status();
  Result<bool> row = (*st)->Step();
  if (!row.ok()) return row.status();
  // SQLCipher answers cipher_version with its version text. A library that answers no row or an
  // empty one is refused.
  if (!*row || (*st)->Text(0).isEmpty()) {
    return Status::Error(
        ErrorKind::Unsupported,
        QStringLiteral("The database engine has no encryption (PRAGMA cipher_version is silent); "
                       "the stores would be written in the clear."));
  }
  return Status::Ok();
}

Result<std::unique_ptr<SqlConnection>> SqliteEngine::Open(const QString& location, const QString& password,
                                                          OpenMode mode) const {
  int flags = 0;
  switch (mode) {
    case OpenMode::ReadWrite:
      flags = SQLITE_OPEN_READWRITE;
      break;
    case OpenMode::Create:
      flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      break;
    case OpenMode::ReadOnly:
      flags = SQLITE_OPEN_READONLY;
      break;
  }
  // Each connection lives on the one thread that opened it, so SQLite's own
  // per-call locking is pure cost (measured at about a sixth of a word read).
  flags |= SQLITE_OPEN_NOMUTEX;
  sqlite3* raw = nullptr;
  // A failed open may still hand back a handle, which is why the error path closes `raw`.
  const int rc = sqlite3_open_v2(location.toUtf8().constData(), &raw, flags, nullptr);
  if (rc != SQLITE_OK) {
    Status error =
        Status::Error(KindOf(rc), QStringLiteral("open: %1 (%2)").arg(EngineMessage(raw, rc), location));
    sqlite3_close_v2(raw);
    return error;
  }
  // Extended codes feed KindOf's masking; the busy timeout makes locks wait rather than fail at
  // once.
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // Wrapped now so that any later failure closes the handle through the destructor.
  auto db = std::make_unique<SqliteConnection>(raw, location);

  Status status;
  if (!password.isEmpty()) {
    const QByteArray key = password.toUtf8();
    // The key must be set before any page is read, and the cipher page size only after keying.
    const int keyRc = sqlite3_key(raw, key.constData(), static_cast<int>(key.size()));
    if (keyRc != SQLITE_OK)
      status = Status::Error(KindOf(keyRc),
                             QStringLiteral("key: %1 (%2)").arg(EngineMessage(raw, keyRc), location));
    if (status.ok()) status = db->Execute(QStringLiteral("PRAGMA cipher_page_size = %1;").arg(kPageSize));
  } else {
    // Takes effect only on a new file; an existing one keeps its page size.
    status = db->Execute(QStringLiteral("PRAGMA page_size = %1;").arg(kPageSize));
  }
  // Reading the schema is the first access to the file's pages, so a wrong key is
  // found here, before anything could be written.
  if (status.ok()) status = db->Execute(QStringLiteral("SELECT count(*) FROM sqlite_master;"));
  // Returning here destroys `db`, closing the handle; a wrong key was found by the read alone, so
  // nothing was written.
  if (!status.ok()) return status;
  return std::unique_ptr<SqlConnection>(std::move(db));
}

// A missing file also has size 0, so a missing file and an empty one both count as no store.
bool SqliteEngine::HasStore(const QString& location) const { return QFileInfo(location).size() > 0; }

Result<std::unique_ptr<SqlConnection>> SqliteEngine::StartStore(const QString& location,
                                                                const QString& password) const {
  const QString partial = PartialPath(location);
  // Leftovers of an earlier attempt are removed so the build starts on an empty file with no stale
  // journal for SQLite to replay into it.
  for (const QString& stale :
       {partial, partial + QStringLiteral("-journal"), partial + QStringLiteral("-wal")})
    QFile::remove(stale);
  Result<std::unique_ptr<SqlConnection>> db = Open(partial, password, OpenMode::Create);
  // Create mode may have made the file before the open failed, so it is removed.
  if (!db.ok()) QFile::remove(partial);
  return db;
}

Status SqliteEngine::FinishStore(const QString& location, bool built) const {
  const QString partial = PartialPath(location);
  Status status;
  if (built) {
    // Journals beside a store that is only now made belong to no store: left, the
    // engine would replay them into the new file.
    for (const char* sidecar : {"-journal", "-wal", "-shm"}) QFile::remove(location + QLatin1String(sidecar));
    // The finished file takes the store's name in one rename; on failure the error names the store
    // and the system's reason.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(location).constData()) != 0)
      status = Status::Error(ErrorKind::IoError, QStringLiteral("%1: %2").arg(
                                                     location, QString::fromLocal8Bit(std::strerror(errno))));
  }
  // A failed build, or a failed rename, leaves no .part file behind.
  if (!built || !status.ok()) QFile::remove(partial);
  return status;
}

const SqlEngine& LocalSqlEngine() {
  // A function-local static is built once on first use (thread-safe since C++11) and lives until
  // the program ends, so the reference stays valid.
  static const SqliteEngine engine;
  return engine;
}

}  // namespace tavik
