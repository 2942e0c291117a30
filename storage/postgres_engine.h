// The server engine of the shared word index: a narrow wrapper over libpq with
// the shape of the embedded engine (a connection, its statements, transactions),
// so a store written against one reads the same against the other.
// Statements are written with `?` placeholders, as for the embedded engine, and
// sent with $1..$n; every value travels as a bound parameter in text form.
// A statement's rows are fetched whole when it runs, so several statements may
// be read at once on one connection.
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "common/result.h"

struct pg_conn;
struct pg_result;

namespace tavik {

// `?` placeholders numbered $1..$n for the server; a `?` inside a quoted literal,
// a quoted identifier or a comment stays as it is. Parameters the text numbers
// itself ($1, $2, ...) are kept; `count`, when given, receives the number of
// parameters the statement takes.
QString NumberPlaceholders(const QString& sql, int* count = nullptr);

class PgDatabase;

// One statement, reused: Reset or BindAll rewinds it for the next run. Parameters
// are numbered from 1, result columns from 0. Column reads are valid only while
// Next() has just answered true.
class PgStatement {
 public:
  PgStatement() = default;
  PgStatement(PgStatement&& other) noexcept;
  PgStatement& operator=(PgStatement&& other) noexcept;
  PgStatement(const PgStatement&) = delete;
  PgStatement& operator=(const PgStatement&) = delete;
  ~PgStatement();

  bool IsValid() const { return m_db != nullptr; }
  const QString& Sql() const { return m_sql; }

  // Rewinds the statement and clears every binding.
  void Reset();

  Status Bind(int index, qint64 value);
  Status Bind(int index, int value) { return Bind(index, static_cast<qint64>(value)); }
  Status Bind(int index, double value);
  Status Bind(int index, const QString& value);
  Status BindNull(int index);

  template <typename... Args>
  Status BindAll(const Args&... values) {
    Reset();
    Status status;
    int index = 0;
    ((status.ok() ? (void)(status = Bind(++index, values)) : (void)0), ...);
    return status;
  }

  // The first call runs the statement; then true while a row is current.
  Result<bool> Next();
  // Runs the statement (rows, if any, are dropped) and rewinds it.
  Status Run();

  int ColumnCount() const;
  QString ColumnName(int column) const;
  int ColumnIndex(const QString& name) const;
  bool IsNull(int column) const;
  qint64 Int(int column) const;
  double Double(int column) const;
  QString Text(int column) const;
  Result<qint64> Int(const QString& name) const;
  Result<QString> Text(const QString& name) const;

 private:
  friend class PgDatabase;
  PgStatement(PgDatabase* db, QString sql, QByteArray name, int parameters);
  Status Execute();
  void Clear();

  PgDatabase* m_db = nullptr;
  QString m_sql;
  QByteArray m_name;  // the server-side prepared statement
  std::vector<std::optional<QByteArray>> m_values;
  pg_result* m_result = nullptr;
  int m_row = -1;
  bool m_ran = false;
};

// One connection to the server. Not copyable; used only by the thread that opened
// it. Errors carry the server's reason and SQLSTATE but never the password; a
// connection that is gone answers IoError ("the connection to the word index
// server was lost"), every other server error keeps its own kind.
class PgDatabase {
 public:
  PgDatabase();
  ~PgDatabase();
  PgDatabase(const PgDatabase&) = delete;
  PgDatabase& operator=(const PgDatabase&) = delete;

  // Connects with a libpq connection string (URI, conninfo or service=NAME);
  // passwords come from it, ~/.pgpass or libpq's environment. `display` names
  // the server in messages (see DisplayConnection).
  Status Open(const QString& connection);
  void Close();
  bool IsOpen() const { return m_conn != nullptr; }
  // The display form: host/database, never the password.
  const QString& Path() const { return m_display; }

  // Runs SQL that carries no values; may hold several statements.
  Status Execute(const QString& sql);
  Result<PgStatement> Prepare(const QString& sql);
  Result<PgStatement*> Cached(const QString& sql);
  Result<bool> HasTable(const QString& name);

  // Rows written by the last statement run.
  int Changes() const { return m_changes; }
  // True once the server went away; the connection is then useless.
  bool Lost() const;

  // Transactions nest: the outermost Begin opens one, inner ones are savepoints.
  Status Begin();
  Status Commit();
  Status Rollback();
  int TransactionDepth() const { return m_depth; }

 private:
  friend class PgStatement;
  Status ResultError(pg_result* result, const QString& what, const QString& sql);
  Status CommandOk(pg_result* result, const QString& what, const QString& sql);

  pg_conn* m_conn = nullptr;
  QString m_display;
  int m_depth = 0;
  int m_changes = 0;
  std::map<QString, std::pair<QByteArray, int>> m_prepared;  // SQL -> name, parameters
  std::map<QString, std::unique_ptr<PgStatement>> m_cache;
};

// Begins on construction; rolls back on destruction unless committed.
class PgTransaction {
 public:
  explicit PgTransaction(PgDatabase& db) : m_db(db), m_status(db.Begin()) {}
  ~PgTransaction() {
    if (m_status.ok() && !m_done) (void)m_db.Rollback();
  }
  PgTransaction(const PgTransaction&) = delete;
  PgTransaction& operator=(const PgTransaction&) = delete;
  const Status& status() const { return m_status; }
  Status Commit() {
    if (!m_status.ok()) return m_status;
    m_done = true;
    return m_db.Commit();
  }

 private:
  PgDatabase& m_db;
  Status m_status;
  bool m_done = false;
};

}  // namespace tavik
