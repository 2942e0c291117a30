// The seam between the stores and an SQL engine. Database, Statement and
// Transaction (storage/database.h) stay the stores' API; underneath they hold a
// SqlConnection and SqlStatements made by a SqlEngine. Everything that differs
// between engines lives behind these three interfaces: how a store is found and
// opened (a file path or a connection string), keying, tuning, placeholders,
// transaction control, schema questions, the last inserted id and the mapping of
// engine errors to Status. What differs in the SQL itself is asked of the
// connection's SqlDialect, so a store keeps one statement table with a few
// per-dialect texts. An engine is used by one thread per connection.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "common/result.h"

namespace tavik {

enum class OpenMode {
  ReadWrite,  // the store must exist
  Create,     // read-write, the store is created when missing
  ReadOnly,   // the store must exist; nothing is ever written
};

// The SQL family of an engine, for the few statement texts that cannot be written
// once for all (insert-or-ignore, key columns, schema questions).
enum class SqlDialect {
  SQLite,      // SQLite 3.15 SQL (no UPSERT, RETURNING, window functions)
  PostgreSQL,  // PostgreSQL 12 or later
};

// "INSERT OR IGNORE INTO table (a, b) VALUES (?, ?), (?, ?);" in the dialect's
// form, with `rows` groups of one `?` per column: a row that would break a unique
// index is skipped, the others are inserted.
QString InsertOrIgnoreSql(SqlDialect dialect, const QString& table, const QStringList& columns, int rows = 1);

// How many rows of `columns` values one statement may carry under `maxParameters`
// bound parameters, at most `wanted` and at least 1.
int RowsPerStatement(int maxParameters, int columns, int wanted);

// One prepared statement of one connection. Parameters are written `?` in the
// text and numbered from 1; result columns from 0. Column reads are valid only
// while Step has just answered true. Errors come back as Status with the engine's
// message and the statement's text.
class SqlStatement {
 public:
  virtual ~SqlStatement() = default;

  // The text as the store wrote it (before any placeholder translation).
  virtual const QString& Sql() const = 0;

  // Rewinds to before the first row, keeping the bindings.
  virtual void Rewind() = 0;
  // Rewinds and unbinds every parameter (unbound parameters are NULL).
  virtual void Reset() = 0;

  virtual Status Bind(int index, qint64 value) = 0;
  virtual Status Bind(int index, double value) = 0;
  virtual Status Bind(int index, const QString& value) = 0;
  virtual Status BindNull(int index) = 0;

  // Runs or continues the statement: true when a row is current, false when it is
  // done. On an error the statement is rewound; the connection stays usable (in an
  // engine that aborts a transaction on an error, only a rollback is).
  virtual Result<bool> Step() = 0;

  virtual int ColumnCount() const = 0;
  virtual QString ColumnName(int column) const = 0;
  virtual bool IsNull(int column) const = 0;
  // A NULL reads as 0, 0.0 and "".
  virtual qint64 Int(int column) const = 0;
  virtual double Double(int column) const = 0;
  virtual QString Text(int column) const = 0;
};

// One open store. Error kinds: NotFound (no such store), Corrupt (not a store,
// or the wrong key), Busy (locked by another connection; retrying later may
// succeed), Disconnected (a server engine lost its connection; the connection is
// dead and must be opened again), IoError (disk, space, permissions, read-only),
// Invalid (misuse: a bad parameter index, more than one statement to Prepare),
// Internal (anything else, SQL errors included).
class SqlConnection {
 public:
  virtual ~SqlConnection() = default;

  virtual SqlDialect Dialect() const = 0;
  // The most parameters one statement may bind (SQLite: 999).
  virtual int MaxParameters() const = 0;
  // Where the store is, for messages: its path, or the connection string without
  // its password.
  virtual const QString& Location() const = 0;

  // Runs SQL that carries no values (schema, tuning); may hold several statements.
  virtual Status Execute(const QString& sql) = 0;
  // Exactly one statement (Invalid otherwise). `?` placeholders are translated
  // here when the engine numbers its parameters ($1, $2, ...). When `idColumn`
  // names the key column of the table an INSERT writes, LastInsertId answers that
  // column of the row the statement inserted (an engine without a connection-wide
  // last id appends its RETURNING form; the statement then still yields no rows).
  virtual Result<std::unique_ptr<SqlStatement>> Prepare(const QString& sql,
                                                        const QString& idColumn = QString()) = 0;

  // Whether the schema holds a table of that name / that table a column of that
  // name (both compared as the engine compares identifiers).
  virtual Result<bool> HasTable(const QString& table) = 0;
  virtual Result<bool> HasColumn(const QString& table, const QString& column) = 0;
  // The store's own schema version: 0 until one was set. Setting takes part in the
  // caller's transaction.
  virtual Result<int> SchemaVersion() = 0;
  virtual Status SetSchemaVersion(int version) = 0;

  // The id of the row inserted by the last INSERT run on this connection that
  // inserted one (see Prepare); 0 when none has.
  virtual qint64 LastInsertId() const = 0;
  // The rows written by the last INSERT, UPDATE or DELETE run on this connection.
  virtual int Changes() const = 0;

  // Transaction control by nesting level: level 0 is the transaction itself, the
  // levels above it are savepoints inside it. The caller keeps the level count and
  // calls in order (a Commit or Rollback of level n ends level n only).
  virtual Status Begin(int level) = 0;
  virtual Status Commit(int level) = 0;
  virtual Status Rollback(int level) = 0;
  // Whether the engine holds an open transaction: false after a failed commit
  // that the engine undid by itself.
  virtual bool InTransaction() const = 0;

  // The store will take many small write transactions (index creation): an engine
  // may trade memory and durability on power loss (never on a crash of the
  // program) for speed. Tuning that fails is reported and changes nothing else.
  virtual Status TuneForManyWrites() = 0;

  // Bulk loading where the engine has it: `sql` names the table and columns
  // (the engine's own form, e.g. COPY ... FROM STDIN) and `rows` holds the rows
  // in that form's text format. Unsupported where there is no such thing.
  virtual Status CopyIn(const QString& sql, const QByteArray& /*rows*/) {
    return Status::Error(ErrorKind::Unsupported, QStringLiteral("no bulk loading (in: %1)").arg(sql));
  }
};

// Makes connections to stores of one kind. Engines are stateless and live for the
// program's lifetime, so stores keep a reference.
class SqlEngine {
 public:
  virtual ~SqlEngine() = default;

  // A short name for messages ("SQLCipher").
  virtual QString Name() const = 0;
  // Confirms the engine is what the stores need (for the local engine: that
  // encryption is active, so a keyed store is not written in the clear).
  virtual Status SelfCheck() const = 0;

  // Opens the store at `location` and, with a non-empty password, keys it. The key
  // is proved at once, so a wrong password fails here (Corrupt) with the store left
  // untouched.
  virtual Result<std::unique_ptr<SqlConnection>> Open(const QString& location, const QString& password,
                                                      OpenMode mode) const = 0;

  // Whether a store made whole is at `location` (a file of any size but 0: an
  // empty file is what an interrupted creation of old left behind).
  virtual bool HasStore(const QString& location) const = 0;

  // Making a store whole or not at all, in two halves around the caller's schema
  // build: StartStore answers a connection to a fresh, empty store that does not
  // yet count as the one at `location` (whatever an earlier failed attempt left is
  // discarded); the caller builds, closes that connection, then calls FinishStore
  // with whether the build succeeded. On success the store takes its place at
  // `location` (replacing an empty or partial one there); on failure it is
  // discarded and `location` is left as it was.
  virtual Result<std::unique_ptr<SqlConnection>> StartStore(const QString& location,
                                                            const QString& password) const = 0;
  virtual Status FinishStore(const QString& location, bool built) const = 0;
};

// The engine of the local store files (SQLCipher); defined in sqlite_engine.cpp.
const SqlEngine& LocalSqlEngine();

}  // namespace tavik
