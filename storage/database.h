// The one database layer of the stores: a narrow wrapper over the SQLite C API as
// shipped by SQLCipher. Stores see only Database, Statement and Transaction, so a
// second engine can be put behind the same three classes without touching them.
// Values always travel as bound parameters; SQL text never carries a value.
// Stores must stay within SQLite 3.15 SQL (no UPSERT, RETURNING, window functions).
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "common/result.h"

struct sqlite3;
struct sqlite3_stmt;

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

enum class OpenMode {
  ReadWrite,  // the file must exist
  Create,     // read-write, the file is created when missing
  ReadOnly,   // the file must exist; nothing is ever written
};

class Database;

// One prepared statement, reused: Reset or BindAll rewinds it for the next run.
// Parameters are numbered from 1, result columns from 0. Column reads are valid
// only while Next() has just answered true.
class Statement {
 public:
  Statement() = default;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  bool IsValid() const { return m_stmt != nullptr; }
  const QString& Sql() const { return m_sql; }

  // Rewinds the statement and clears every binding.
  void Reset();

  Status Bind(int index, qint64 value);
  Status Bind(int index, int value) { return Bind(index, static_cast<qint64>(value)); }
  Status Bind(int index, double value);
  Status Bind(int index, const QString& value);
  Status BindNull(int index);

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
  Result<bool> Next();
  // Runs a statement to its end (rows, if any, are skipped) and rewinds it.
  Status Run();

  int ColumnCount() const;
  QString ColumnName(int column) const;
  // Ordinal of a result column by name, without regard to letter case; -1 if absent.
  int ColumnIndex(const QString& name) const;
  bool IsNull(int column) const;
  qint64 Int(int column) const;
  double Double(int column) const;
  QString Text(int column) const;
  // By name: NotFound when the statement has no such column.
  Result<qint64> Int(const QString& name) const;
  Result<QString> Text(const QString& name) const;

 private:
  friend class Database;
  Statement(sqlite3_stmt* stmt, sqlite3* db, QString sql);
  Status Error(int code, const QString& what) const;

  sqlite3_stmt* m_stmt = nullptr;
  sqlite3* m_db = nullptr;
  QString m_sql;
};

// One connection to one store file. Not copyable; one per store per process, used
// only by the thread that opened it (the connection takes no locks of its own).
class Database {
 public:
  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens the file and, with a non-empty password, keys it; an empty password is a
  // plain store. The key is proved by reading the schema at once, so a wrong
  // password (or a plain file opened with one) fails here with Corrupt and leaves
  // the file untouched. Every store uses 4 KB pages.
  Status Open(const QString& path, const QString& password, OpenMode mode);
  void Close();
  bool IsOpen() const { return m_db != nullptr; }
  const QString& Path() const { return m_path; }

  // Runs SQL that carries no values (schema, pragmas); may hold several statements.
  Status Execute(const QString& sql);
  Result<Statement> Prepare(const QString& sql);
  // The statement for this text, prepared on first use and kept until Close, so a
  // store prepares each of its statements once. The caller must not keep it stepping
  // across a call that may use the same text.
  Result<Statement*> Cached(const QString& sql);

  // True when the schema holds a table of that name.
  Result<bool> HasTable(const QString& name);

  qint64 LastInsertId() const;
  int Changes() const;

  // Transactions nest: the outermost Begin opens one, inner ones are savepoints, so a
  // store may wrap its own steps even while its caller batches a larger unit.
  Status Begin();
  Status Commit();
  Status Rollback();
  int TransactionDepth() const { return m_depth; }

 private:
  Status Error(int code, const QString& what) const;

  sqlite3* m_db = nullptr;
  QString m_path;
  int m_depth = 0;
  std::map<QString, std::unique_ptr<Statement>> m_cache;
};

// Begins on construction; rolls back on destruction unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db) : m_db(db), m_status(db.Begin()) {}
  ~Transaction() {
    if (m_status.ok() && !m_done) (void)m_db.Rollback();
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
Status CreateStoreFile(const QString& path, const QString& password,
                       const std::function<Status(Database&)>& build);

}  // namespace tavik
