// libpq behind the engine seam. Each distinct SQL text is prepared on the server
// once per connection (named t1, t2, ...) and shared by every statement object
// of that text; results come back whole, in text form.
#include "storage/postgres_engine.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "storage/word_index_location.h"

namespace tavik {
namespace {

// Any number of ours: the lock two first writers of one server take in turn.
constexpr const char* kBuildLock = "SELECT pg_advisory_xact_lock(7270617001)";

// SQLSTATE classes that say what the caller can do about it.
ErrorKind KindOfState(const QByteArray& state) {
  if (state.startsWith("08")) return ErrorKind::Disconnected;  // connection exception
  // Class 40 is transaction rollback (serialization failure, deadlock), 55P03 is lock not
  // available and 57014 is query canceled.
  if (state.startsWith("40") || state == "55P03" || state == "57014") return ErrorKind::Busy;
  // Class 28 is invalid authorization, 42501 is insufficient privilege and 25006 is a write in a
  // read-only transaction, which a connection opened ReadOnly gets.
  if (state.startsWith("28") || state == "42501" || state == "25006")
    return ErrorKind::IoError;  // permissions
  // 42P01 is an undefined table and 3D000 an unknown database.
  if (state == "42P01" || state == "3D000") return ErrorKind::NotFound;
  if (state.startsWith("53")) return ErrorKind::IoError;  // disk full, out of memory
  // Every other code, a syntax error or a unique violation among them, is Internal.
  return ErrorKind::Internal;
}

// Lets unique_ptr close and free a connection with PQfinish, so each early return of Connect frees
// the half-made connection.
struct ConnCloser {
  void operator()(PGconn* conn) const { PQfinish(conn); }
};
using ConnPtr = std::unique_ptr<PGconn, ConnCloser>;

class PgConnection;

// One use of a server-side prepared statement, with its own bound values and its own result, so
// several objects sharing one server name can be stepped independently; only a reference to the
// connection is kept.
class PgStatement final : public SqlStatement {
 public:
  // Each value slot starts unset, which Step sends as SQL NULL until it is bound.
  PgStatement(PgConnection& connection, QString sql, QByteArray name, int parameters, bool returnsId)
      : m_connection(connection),
        m_sql(std::move(sql)),
        m_name(std::move(name)),
        m_values(static_cast<size_t>(parameters)),
        m_returnsId(returnsId) {}
  ~PgStatement() override { Rewind(); }

  const QString& Sql() const override { return m_sql; }
  // Drops the result so the next Step runs the statement again with the current values; m_row
  // returns to -1 so the first Step lands on row 0.
  void Rewind() override {
    if (m_result) PQclear(m_result);
    m_result = nullptr;
    m_row = -1;
  }
  void Reset() override {
    Rewind();
    for (auto& value : m_values) value.reset();
  }
  Status Bind(int index, qint64 value) override { return Bind(index, QString::number(value)); }
  // 17 significant digits parse back to the same double, e.g. 0.1 is sent as 0.10000000000000001.
  Status Bind(int index, double value) override { return Bind(index, QString::number(value, 'g', 17)); }
  Status Bind(int index, const QString& value) override {
    // Indexes are 1-based like $n: for a statement of 2 parameters, 0 and 3 fail with Invalid and
    // leave the values as they were.
    if (index < 1 || index > static_cast<int>(m_values.size()))
      return Status::Error(ErrorKind::Invalid,
                           QStringLiteral("bind %1: no such parameter (in: %2)").arg(index).arg(m_sql));
    // Binding discards any result, so a statement read half-way runs afresh at its next Step.
    Rewind();
    // A null QString is the empty text, as for the local engine.
    m_values[static_cast<size_t>(index - 1)] = value.toUtf8();
    return Status::Ok();
  }
  Status BindNull(int index) override {
    // Bind checks the index and rewinds; the slot is then emptied, which Step sends as a null
    // pointer, that is SQL NULL.
    if (Status s = Bind(index, QString()); !s.ok()) return s;
    m_values[static_cast<size_t>(index - 1)].reset();
    return Status::Ok();
  }

  Result<bool> Step() override;

  int ColumnCount() const override { return m_result ? PQnfields(m_result) : 0; }
  QString ColumnName(int column) const override {
    return m_result ? QString::fromUtf8(PQfname(m_result, column)) : QString();
  }
  // Also true before the first Step (m_row -1), past the last row and for a column out of range,
  // so Int, Double and Text give 0, 0.0 or an empty string there.
  bool IsNull(int column) const override {
    return !m_result || m_row < 0 || m_row >= PQntuples(m_result) || column < 0 ||
           column >= PQnfields(m_result) || PQgetisnull(m_result, m_row, column);
  }
  qint64 Int(int column) const override {
    // Values arrive as decimal text; a text strtoll cannot parse gives 0.
    return IsNull(column) ? 0 : std::strtoll(PQgetvalue(m_result, m_row, column), nullptr, 10);
  }
  double Double(int column) const override {
    return IsNull(column) ? 0.0 : QByteArray(PQgetvalue(m_result, m_row, column)).toDouble();
  }
  QString Text(int column) const override {
    return IsNull(column) ? QString() : QString::fromUtf8(PQgetvalue(m_result, m_row, column));
  }

 private:
  PgConnection& m_connection;
  QString m_sql;
  QByteArray m_name;  // the server-side prepared statement
  // One slot per parameter, $1 at index 0; an empty optional is a NULL.
  std::vector<std::optional<QByteArray>> m_values;
  // Set when Prepare appended RETURNING; Step then takes the id and hides that result from the
  // caller.
  bool m_returnsId;
  // Owned; the whole result of the last run, held until Rewind.
  PGresult* m_result = nullptr;
  int m_row = -1;
};

// One libpq connection with its cache of prepared statement names, its transaction flag, and the
// counters PgStatement::Step updates through SetWritten and SetLastId.
class PgConnection final : public SqlConnection {
 public:
  PgConnection(ConnPtr conn, QString location, bool building)
      : m_conn(std::move(conn)), m_location(std::move(location)), m_building(building) {}

  SqlDialect Dialect() const override { return SqlDialect::PostgreSQL; }
  // The wire protocol counts the parameters of one statement in 16 bits.
  int MaxParameters() const override { return 65535; }
  const QString& Location() const override { return m_location; }

  Status Execute(const QString& sql) override {
    // PQexec answers with the last statement's result; a failure stops it there.
    return CommandOk(PQexec(m_conn.get(), sql.toUtf8().constData()), QStringLiteral("execute"), sql);
  }

  Result<std::unique_ptr<SqlStatement>> Prepare(const QString& sql, const QString& idColumn) override {
    QString text = sql.trimmed();
    // Trailing semicolons would end the statement before the added clause, e.g. "INSERT INTO x (a)
    // VALUES (?);" with "id" becomes "INSERT INTO x (a) VALUES (?) RETURNING id".
    if (!idColumn.isEmpty()) {
      while (text.endsWith(QLatin1Char(';'))) text.chop(1);
      text += QStringLiteral(" RETURNING ") + idColumn;
    }
    // The key is the final text, so one SQL asked for with and without an id column is prepared
    // under two names.
    auto it = m_prepared.find(text);
    if (it == m_prepared.end()) {
      int count = 0;
      const QByteArray numbered = NumberPlaceholders(text, &count).toUtf8();
      // Names follow the cache size: the first text is t1, the second t2; a failed prepare is not
      // cached, so the next prepare reuses its number.
      const QByteArray name = "t" + QByteArray::number(static_cast<qulonglong>(m_prepared.size() + 1));
      PGresult* result = PQprepare(m_conn.get(), name.constData(), numbered.constData(), 0, nullptr);
      if (Status s = CommandOk(result, QStringLiteral("prepare"), sql); !s.ok()) return s;
      it = m_prepared.emplace(text, std::make_pair(name, count)).first;
    }
    // The statement keeps the caller's SQL for messages and takes the shared name and parameter
    // count from the cache.
    return std::unique_ptr<SqlStatement>(
        new PgStatement(*this, sql, it->second.first, it->second.second, !idColumn.isEmpty()));
  }

  Result<bool> HasTable(const QString& table) override {
    // lower() matches the server's folding of unquoted names, so "T" finds table t; Exists answers
    // whether the first Step found a row.
    return Exists(
        QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() "
                       "AND table_name = lower(?)"),
        {table});
  }
  Result<bool> HasColumn(const QString& table, const QString& column) override {
    return Exists(
        QStringLiteral("SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() "
                       "AND table_name = lower(?) AND column_name = lower(?)"),
        {table, column});
  }

  // The version lives in a table of its own, made by the first SetSchemaVersion.
  Result<int> SchemaVersion() override {
    Result<bool> has = HasTable(QStringLiteral("tblIndexVersion"));
    if (!has) return has.status();
    // No table means no schema yet: version 0, as for a table without the 'Store' row.
    if (!*has) return 0;
    Result<std::unique_ptr<SqlStatement>> st =
        Prepare(QStringLiteral("SELECT Version FROM tblIndexVersion WHERE Name = 'Store'"), QString());
    if (!st) return st.status();
    Result<bool> row = (*st)->Step();
    if (!row) return row.status();
    return *row ? static_cast<int>((*st)->Int(0)) : 0;
  }
  Status SetSchemaVersion(int version) override {
    // Only a role that may create tables gets past a missing table.
    Result<bool> has = HasTable(QStringLiteral("tblIndexVersion"));
    if (!has) return has.status();
    Status s;
    // IF NOT EXISTS keeps this from failing when another first writer made the table in the
    // meantime.
    if (!*has)
      s = Execute(QStringLiteral(
          "CREATE TABLE IF NOT EXISTS tblIndexVersion (Name text PRIMARY KEY, Version integer NOT NULL)"));
    if (!s.ok()) return s;
    // An upsert on Name: the single 'Store' row is created the first time and overwritten after.
    Result<std::unique_ptr<SqlStatement>> st =
        Prepare(QStringLiteral("INSERT INTO tblIndexVersion (Name, Version) VALUES ('Store', ?) "
                               "ON CONFLICT (Name) DO UPDATE SET Version = EXCLUDED.Version"),
                QString());
    if (!st) return st.status();
    if (s = (*st)->Bind(1, static_cast<qint64>(version)); !s.ok()) return s;
    Result<bool> done = (*st)->Step();
    return done.ok() ? Status::Ok() : done.status();
  }

  qint64 LastInsertId() const override { return m_lastId; }
  int Changes() const override { return m_changes; }

  Status Begin(int level) override {
    // Each deeper level is a savepoint named after it, e.g. level 2 is sp2, which Commit or
    // Rollback of the same level ends.
    if (level > 0) return Execute(QStringLiteral("SAVEPOINT sp%1").arg(level));
    Status s = Execute(QStringLiteral("BEGIN"));
    if (s.ok()) m_inTransaction = true;
    // The advisory lock is held until this transaction ends, so another building connection waits
    // at this statement until then.
    if (s.ok() && m_building) s = Execute(QString::fromLatin1(kBuildLock));
    return s;
  }
  Status Commit(int level) override {
    if (level > 0) return Execute(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(level));
    // Cleared before the outcome is known, so a failed COMMIT also leaves the flag off.
    m_inTransaction = false;
    // A transaction that failed part-way ends in a rollback whatever is asked: the
    // server answers COMMIT with ROLLBACK, which must not pass for done.
    PGresult* result = PQexec(m_conn.get(), "COMMIT");
    if (PQresultStatus(result) == PGRES_COMMAND_OK && qstrcmp(PQcmdStatus(result), "ROLLBACK") == 0) {
      PQclear(result);
      return Status::Error(
          ErrorKind::Aborted,
          QStringLiteral("a statement of the transaction failed, so the server rolled it back (%1)")
              .arg(m_location));
    }
    return CommandOk(result, QStringLiteral("commit"), QStringLiteral("COMMIT"));
  }
  Status Rollback(int level) override {
    // Rolling back to a savepoint keeps it, so it is released too and no sp<level> stays behind.
    if (level > 0)
      return Execute(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1; RELEASE SAVEPOINT sp%1").arg(level));
    m_inTransaction = false;
    return Execute(QStringLiteral("ROLLBACK"));
  }
  bool InTransaction() const override {
    // Both must hold: the flag says Begin opened a transaction, and the server status says one is
    // still open on the connection.
    return m_inTransaction && PQtransactionStatus(m_conn.get()) != PQTRANS_IDLE;
  }

  // Commits then return before the server's log is on disk: a server crash may
  // lose the last moments' sources (which are then indexed again), never mix them.
  Status TuneForManyWrites() override { return Execute(QStringLiteral("SET synchronous_commit = off")); }

  // sql must be a COPY that reads from the client; rows is sent in one piece, in the format the
  // COPY names.
  Status CopyIn(const QString& sql, const QByteArray& rows) override {
    PGconn* conn = m_conn.get();
    PGresult* started = PQexec(conn, sql.toUtf8().constData());
    // Any other status means copy mode was not entered; ResultError frees the result.
    if (PQresultStatus(started) != PGRES_COPY_IN) return ResultError(started, QStringLiteral("copy"), sql);
    PQclear(started);
    const bool sent = PQputCopyData(conn, rows.constData(), static_cast<int>(rows.size())) == 1;
    // Ended either way; a refused send ends it as failed, so the server says why.
    PQputCopyEnd(conn, sent ? nullptr : "the rows could not be sent");
    Status status;
    // The command's result, then the end of the results.
    while (PGresult* result = PQgetResult(conn)) {
      if (!status.ok()) {
        PQclear(result);
        continue;
      }
      if (PQresultStatus(result) == PGRES_COMMAND_OK) {
        SetWritten(result);
        PQclear(result);
      } else {
        status = ResultError(result, QStringLiteral("copy"), sql);
      }
    }
    return status;
  }

  PGconn* conn() const { return m_conn.get(); }
  // Only INSERT, UPDATE and DELETE set the count, e.g. "INSERT 0 1" gives 1 through PQcmdTuples;
  // any other command leaves the previous count.
  void SetWritten(PGresult* result) {
    const char* command = PQcmdStatus(result);
    if (qstrncmp(command, "INSERT", 6) == 0 || qstrncmp(command, "UPDATE", 6) == 0 ||
        qstrncmp(command, "DELETE", 6) == 0)
      m_changes = QByteArray(PQcmdTuples(result)).toInt();
  }
  void SetLastId(qint64 id) { m_lastId = id; }

  // The error of a failed result (which it frees).
  Status ResultError(PGresult* result, const QString& what, const QString& sql) {
    // A null result has neither code nor message, so the connection's own message is used and the
    // state stays empty.
    const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    QString why = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed() : QString();
    if (why.isEmpty()) why = QString::fromUtf8(PQerrorMessage(m_conn.get())).trimmed();
    if (result) PQclear(result);
    // An error with no SQLSTATE was not sent by the server: libpq lost it.
    if (PQstatus(m_conn.get()) == CONNECTION_BAD || state.isEmpty()) {
      // A lost connection has lost its transaction too.
      m_inTransaction = false;
      return Status::Error(
          ErrorKind::Disconnected,
          QStringLiteral("the connection to the word index server was lost (%1): %2").arg(m_location, why));
    }
    // The message reads "what: reason [SQLSTATE] (in: sql)", with the kind from KindOfState.
    return Status::Error(
        KindOfState(state),
        QStringLiteral("%1: %2 [%3] (in: %4)").arg(what, why, QString::fromLatin1(state), sql));
  }

 private:
  // Frees the result on success and, through ResultError, on failure, so callers never free it; a
  // null result counts as PGRES_FATAL_ERROR.
  Status CommandOk(PGresult* result, const QString& what, const QString& sql) {
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
      PQclear(result);
      return Status::Ok();
    }
    return ResultError(result, what, sql);
  }

  // values bind in order to $1, $2, ...; true when the first Step finds a row.
  Result<bool> Exists(const QString& sql, const QStringList& values) {
    Result<std::unique_ptr<SqlStatement>> st = Prepare(sql, QString());
    if (!st) return st.status();
    for (int i = 0; i < values.size(); ++i)
      if (Status s = (*st)->Bind(i + 1, values[i]); !s.ok()) return s;
    return (*st)->Step();
  }

  ConnPtr m_conn;
  QString m_location;
  bool m_building;
  bool m_inTransaction = false;
  int m_changes = 0;
  qint64 m_lastId = 0;
  // Keyed by the text actually prepared, RETURNING clause included.
  std::map<QString, std::pair<QByteArray, int>> m_prepared;  // SQL -> name, parameters
};

// The first Step after a Rewind runs the statement and keeps the whole result; later Steps only
// move a row on, e.g. 3 rows answer true, true, true, then false.
Result<bool> PgStatement::Step() {
  if (!m_result) {
    std::vector<const char*> values(m_values.size());
    // The pointers stay valid during the call because m_values is not changed meanwhile.
    for (size_t i = 0; i < m_values.size(); ++i) values[i] = m_values[i] ? m_values[i]->constData() : nullptr;
    // Null lengths and formats with result format 0 mean text in both directions.
    PGresult* result = PQexecPrepared(m_connection.conn(), m_name.constData(),
                                      static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    // m_result stays null, so the next Step runs the statement again.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
      return m_connection.ResultError(result, QStringLiteral("step"), m_sql);
    m_connection.SetWritten(result);
    if (m_returnsId) {
      // The id the RETURNING form adds is the connection's, not a row of the caller's.
      if (PQntuples(result) > 0) m_connection.SetLastId(QByteArray(PQgetvalue(result, 0, 0)).toLongLong());
      PQclear(result);
      // The caller sees no rows, so this Step returns false and ColumnCount is 0.
      m_result = PQmakeEmptyPGresult(m_connection.conn(), PGRES_COMMAND_OK);
    } else {
      m_result = result;
    }
  }
  ++m_row;
  return m_row < PQntuples(m_result);
}

QString ConnectFailure(PGconn* conn, const QString& location, const QString& connection) {
  // The libpq message passes through WithoutPassword together with the full connection string
  // before it is shown.
  return QStringLiteral("cannot connect to the word index server %1: %2")
      .arg(location, WithoutPassword(QString::fromUtf8(PQerrorMessage(conn)).trimmed(), connection));
}

// Holds no state; Open, HasStore and StartStore each make a fresh connection through Connect.
class PgEngine final : public SqlEngine {
 public:
  QString Name() const override { return QStringLiteral("PostgreSQL"); }
  Status SelfCheck() const override {
    // From version 10 on, PQlibVersion reports the major version times 10000, so 100000 is 10.0.
    if (PQlibVersion() < 100000)
      return Status::Error(ErrorKind::Unsupported, QStringLiteral("libpq 10 or later is needed"));
    return Status::Ok();
  }

  Result<std::unique_ptr<SqlConnection>> Open(const QString& location, const QString& /*password*/,
                                              OpenMode mode) const override {
    return Connect(location, mode, false);
  }

  // Any failure to connect or to query counts as no store.
  bool HasStore(const QString& location) const override {
    Result<std::unique_ptr<SqlConnection>> connection = Connect(location, OpenMode::ReadOnly, false);
    if (!connection) return false;
    Result<bool> has = (*connection)->HasTable(QStringLiteral("tblIndexVersion"));
    return has.ok() && *has;
  }

  Result<std::unique_ptr<SqlConnection>> StartStore(const QString& location,
                                                    const QString& /*password*/) const override {
    // building makes every level-0 Begin of this connection take the build lock.
    return Connect(location, OpenMode::Create, true);
  }
  Status FinishStore(const QString&, bool) const override { return Status::Ok(); }

 private:
  static Result<std::unique_ptr<SqlConnection>> Connect(const QString& connection, OpenMode mode,
                                                        bool building) {
    const QString location = DisplayConnection(connection);
    // PQconnectdb returns a connection object even when it fails, so its message can be read and
    // ConnPtr frees it.
    ConnPtr conn(PQconnectdb(connection.toUtf8().constData()));
    if (PQstatus(conn.get()) != CONNECTION_OK) {
      // Refused credentials are a matter of permissions; a database that is not
      // there is a store that is not; anything else is a server out of reach.
      const QByteArray why(PQerrorMessage(conn.get()));
      // Checked in this order, so a message holding both "permission" and "does not exist" is
      // IoError.
      const ErrorKind kind =
          why.contains("password") || why.contains("authentication") || why.contains("permission")
              ? ErrorKind::IoError
          : why.contains("does not exist") ? ErrorKind::NotFound
                                           : ErrorKind::Disconnected;
      return Status::Error(kind, ConnectFailure(conn.get(), location, connection));
    }
    // Values go through toUtf8 and fromUtf8 throughout, so the session must use UTF-8 whatever the
    // database's encoding.
    PQsetClientEncoding(conn.get(), "UTF8");
    // Notices, e.g. from a skipped IF NOT EXISTS, are dropped rather than printed to standard
    // error.
    PQsetNoticeProcessor(
        conn.get(), [](void*, const char*) {}, nullptr);
    auto result = std::make_unique<PgConnection>(std::move(conn), location, building);
    if (mode == OpenMode::ReadOnly) {
      // Every later transaction of the session is read-only, so writes fail with 25006; on failure
      // the new connection is freed.
      if (Status s = result->Execute(QStringLiteral("SET default_transaction_read_only = on")); !s.ok())
        return s;
    }
    return std::unique_ptr<SqlConnection>(std::move(result));
  }
};

}  // namespace

// Copies the text once, turning each bare ? into the next $n; n counts those, highest is the
// largest hand-written $n, and count is the larger, e.g. "length($1) < $2" has n 0, highest 2,
// count 2.
QString NumberPlaceholders(const QString& sql, int* count) {
  QString out;
  out.reserve(sql.size() + 16);
  int n = 0;
  int highest = 0;
  QChar quote;  // ' or " while inside a quoted text
  for (qsizetype i = 0; i < sql.size(); ++i) {
    const QChar c = sql[i];
    if (!quote.isNull()) {
      out += c;
      // A doubled quote closes and at once reopens the text, so in 'it''s ?' the ? is still copied
      // as is.
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
      out += c;
    } else if (c == QLatin1Char('-') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('-')) {
      // A -- comment runs to the line's end; it is copied whole and i stops before the newline,
      // which the loop then copies as an ordinary character.
      const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
      const qsizetype stop = end < 0 ? sql.size() : end;
      out += sql.mid(i, stop - i);
      i = stop - 1;
    } else if (c == QLatin1Char('?')) {
      out += QLatin1Char('$') + QString::number(++n);
    } else if (c == QLatin1Char('$') && i + 1 < sql.size() && sql[i + 1].isDigit()) {
      // A statement written for the server may number its own parameters (to use
      // one value twice); they count like placeholders.
      qsizetype end = i + 1;
      while (end < sql.size() && sql[end].isDigit()) ++end;
      const QString number = sql.mid(i + 1, end - i - 1);
      highest = std::max(highest, number.toInt());
      out += QLatin1Char('$') + number;
      // i ends on the last digit so the loop's ++i continues after the number.
      i = end - 1;
    } else {
      out += c;
    }
  }
  if (count) *count = std::max(n, highest);
  return out;
}

const SqlEngine& ServerSqlEngine() {
  // Built once, on first call, even when several threads call at once.
  static const PgEngine engine;
  return engine;
}

}  // namespace tavik
