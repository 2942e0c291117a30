// The stores' database API: Database, Statement and Transaction, handles over a
// connection and statements of an SQL engine (storage/sql_engine.h; the local
// SQLCipher files by default). Stores see only these three classes, so a second
// engine goes behind them without touching the stores.
// Values always travel as bound parameters; SQL text never carries a value.
// Stores write portable SQL and ask the connection's dialect for the rest.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "common/result.h"
#include "storage/sql_engine.h"

namespace tavik {

// The password of the encrypted stores: the setting TAVIK_STORE_PASSWORD from the
// environment, or the long-standing built-in value when it is unset.
QString StorePassword();

// The key under which text is compared without regard to letter case, for every
// letter (House/house, CAFÉ/café): canonical composition, then case folding.
// Stores write it into a key column of their own beside the original spelling and
// index that column, so the files stay readable by any SQLite tool.
QString FoldKey(const QString& text);

// Confirms that the linked engine is SQLCipher with encryption active (PRAGMA
// cipher_version answers). Linked the wrong way, PRAGMA key is silently ignored and
// every "encrypted" store would be written in the clear; the program checks at start.
Status CheckCipherActive();

class Database;

// One prepared statement, reused: Reset or BindAll rewinds it for the next run.
// Parameters are numbered from 1, result columns from 0. Column reads are valid
// only while Next() has just answered true.
class Statement {
 public:
  Statement() = default;
  explicit Statement(std::unique_ptr<SqlStatement> statement) : m_st(std::move(statement)) {}

  bool IsValid() const { return m_st != nullptr; }
  const QString& Sql() const;

  // Rewinds the statement and clears every binding.
  void Reset() {
    if (m_st) m_st->Reset();
  }

  Status Bind(int index, qint64 value) { return m_st ? m_st->Bind(index, value) : Unprepared(); }
  Status Bind(int index, int value) { return Bind(index, static_cast<qint64>(value)); }
  Status Bind(int index, double value) { return m_st ? m_st->Bind(index, value) : Unprepared(); }
  Status Bind(int index, const QString& value) { return m_st ? m_st->Bind(index, value) : Unprepared(); }
  Status BindNull(int index) { return m_st ? m_st->BindNull(index) : Unprepared(); }

  // Reset, then bind the values to parameters 1..n in order.
  template <typename... Args>
  Status BindAll(const Args&... values) {
    Reset();
    Status status;
    int index = 0;
    ((status.ok() ? (void)(status = Bind(++index, values)) : (void)0), ...);
    return status;
  }

  // Steps once: true when a row is current, false when the statement is done.
  Result<bool> Next() { return m_st ? m_st->Step() : Result<bool>(Unprepared()); }
  // Runs a statement to its end (rows, if any, are skipped) and rewinds it,
  // keeping its bindings.
  Status Run();

  int ColumnCount() const { return m_st ? m_st->ColumnCount() : 0; }
  QString ColumnName(int column) const { return m_st ? m_st->ColumnName(column) : QString(); }
  // Ordinal of a result column by name, without regard to letter case; -1 if absent.
  int ColumnIndex(const QString& name) const;
  bool IsNull(int column) const { return m_st->IsNull(column); }
  qint64 Int(int column) const { return m_st->Int(column); }
  double Double(int column) const { return m_st->Double(column); }
  QString Text(int column) const { return m_st->Text(column); }
  // By name: NotFound when the statement has no such column.
  Result<qint64> Int(const QString& name) const;
  Result<QString> Text(const QString& name) const;

 private:
  static Status Unprepared();

  std::unique_ptr<SqlStatement> m_st;
};

// One connection to one store. Not copyable; one per store per process, used only
// by the thread that opened it (the connection takes no locks of its own).
class Database {
 public:
  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens the store at `location` through `engine` and, with a non-empty password,
  // keys it; an empty password is a plain store. The key is proved at once, so a
  // wrong password (or a plain store opened with one) fails here with Corrupt and
  // leaves the store untouched. The form without an engine opens a local file
  // (4 KB pages).
  Status Open(const SqlEngine& engine, const QString& location, const QString& password, OpenMode mode);
  Status Open(const QString& path, const QString& password, OpenMode mode) {
    return Open(LocalSqlEngine(), path, password, mode);
  }
  // Takes over an open connection (the previous one is closed).
  void Adopt(std::unique_ptr<SqlConnection> connection);
  void Close();
  bool IsOpen() const { return m_db != nullptr; }
  const QString& Path() const { return m_path; }
  // Valid only while open.
  SqlDialect Dialect() const { return m_db->Dialect(); }
  int MaxParameters() const { return m_db->MaxParameters(); }

  // Runs SQL that carries no values (schema, pragmas); may hold several statements.
  Status Execute(const QString& sql);
  // See SqlConnection::Prepare for `idColumn`.
  Result<Statement> Prepare(const QString& sql, const QString& idColumn = QString());
  // The statement for this text, prepared on first use and kept until Close, so a
  // store prepares each of its statements once. The caller must not keep it stepping
  // across a call that may use the same text.
  Result<Statement*> Cached(const QString& sql, const QString& idColumn = QString());

  // True when the schema holds a table of that name / that table such a column.
  Result<bool> HasTable(const QString& name);
  Result<bool> HasColumn(const QString& table, const QString& column);
  // The store's own schema version, 0 until set; setting joins the open transaction.
  Result<int> SchemaVersion();
  Status SetSchemaVersion(int version);
  // See SqlConnection::TuneForManyWrites.
  Status TuneForManyWrites();
  // See SqlConnection::CopyIn.
  Status CopyIn(const QString& sql, const QByteArray& rows);

  qint64 LastInsertId() const { return m_db ? m_db->LastInsertId() : 0; }
  int Changes() const { return m_db ? m_db->Changes() : 0; }

  // Transactions nest: the outermost Begin opens one, inner ones are savepoints, so a
  // store may wrap its own steps even while its caller batches a larger unit. A
  // failed outermost Commit leaves no transaction open (what it held is undone).
  Status Begin();
  Status Commit();
  Status Rollback();
  int TransactionDepth() const { return m_depth; }

 private:
  Status NotOpen(const QString& what) const;

  std::unique_ptr<SqlConnection> m_db;
  QString m_path;
  int m_depth = 0;
  std::map<QString, std::unique_ptr<Statement>> m_cache;
};

// Begins on construction; rolls back on destruction unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db) : m_db(db), m_status(db.Begin()) {}
  // A rollback that fails here has no caller to tell; the engine undoes an open
  // transaction when its connection closes, and the store's next Begin reports.
  ~Transaction() {
    if (m_status.ok() && !m_done) static_cast<void>(m_db.Rollback());
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Whether Begin succeeded.
  const Status& status() const { return m_status; }
  Status Commit() {
    if (!m_status.ok()) return m_status;
    m_done = true;
    return m_db.Commit();
  }

 private:
  Database& m_db;
  Status m_status;
  bool m_done = false;
};

// Makes a new store file whole or not at all: `build` fills a fresh file beside
// `path`, which takes the name `path` only once build succeeded and the file is
// closed. A crash or a failure thus leaves no file at `path`, so a half-made store
// is never taken for a made one at the next start; a partial file left by an
// earlier crash is replaced, and so are journals left beside `path`.
Status CreateStoreFile(const SqlEngine& engine, const QString& path, const QString& password,
                       const std::function<Status(Database&)>& build);
inline Status CreateStoreFile(const QString& path, const QString& password,
                              const std::function<Status(Database&)>& build) {
  return CreateStoreFile(LocalSqlEngine(), path, password, build);
}

}  // namespace tavik
