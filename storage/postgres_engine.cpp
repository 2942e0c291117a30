// libpq behind the engine's three classes. Each distinct SQL text is prepared on
// the server once per connection (named t1, t2, ...) and shared by every
// statement object of that text; results come back whole, in text form.
#include "storage/postgres_engine.h"

#include <libpq-fe.h>

#include <algorithm>

#include "storage/word_index_location.h"

namespace tavik {
namespace {

// SQLSTATE classes that say what the caller can do about it.
ErrorKind KindOfState(const QByteArray& state) {
  if (state.startsWith("08")) return ErrorKind::IoError;  // connection exception
  if (state.startsWith("40") || state == "55P03" || state == "57014") return ErrorKind::Busy;
  if (state.startsWith("28") || state == "42501" || state == "25006") return ErrorKind::Invalid;
  if (state == "42P01" || state == "3D000") return ErrorKind::NotFound;
  if (state.startsWith("53")) return ErrorKind::IoError;  // disk full, out of memory
  return ErrorKind::Internal;
}

QString LostMessage(const QString& server, const QString& why) {
  return QStringLiteral("the connection to the word index server was lost (%1): %2").arg(server, why);
}

}  // namespace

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
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
      out += c;
    } else if (c == QLatin1Char('-') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('-')) {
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
      i = end - 1;
    } else {
      out += c;
    }
  }
  if (count) *count = std::max(n, highest);
  return out;
}

// ---- statement ----

PgStatement::PgStatement(PgDatabase* db, QString sql, QByteArray name, int parameters)
    : m_db(db), m_sql(std::move(sql)), m_name(std::move(name)), m_values(static_cast<size_t>(parameters)) {}

PgStatement::PgStatement(PgStatement&& other) noexcept { *this = std::move(other); }

PgStatement& PgStatement::operator=(PgStatement&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  m_db = std::exchange(other.m_db, nullptr);
  m_sql = std::move(other.m_sql);
  m_name = std::move(other.m_name);
  m_values = std::move(other.m_values);
  m_result = std::exchange(other.m_result, nullptr);
  m_row = other.m_row;
  m_ran = other.m_ran;
  return *this;
}

PgStatement::~PgStatement() { Clear(); }

void PgStatement::Clear() {
  if (m_result) PQclear(m_result);
  m_result = nullptr;
  m_row = -1;
  m_ran = false;
}

void PgStatement::Reset() {
  Clear();
  for (auto& value : m_values) value.reset();
}

Status PgStatement::Bind(int index, const QString& value) {
  if (!m_db) return Status::Error(ErrorKind::Invalid, QStringLiteral("bind on an unprepared statement"));
  if (index < 1 || index > static_cast<int>(m_values.size()))
    return Status::Error(ErrorKind::Invalid, QStringLiteral("bind %1: no such parameter (in: %2)").arg(index).arg(m_sql));
  if (m_ran) Clear();
  // A null QString is bound as the empty text, as the embedded engine does.
  m_values[static_cast<size_t>(index - 1)] = value.toUtf8();
  return Status::Ok();
}

Status PgStatement::Bind(int index, qint64 value) { return Bind(index, QString::number(value)); }

Status PgStatement::Bind(int index, double value) { return Bind(index, QString::number(value, 'g', 17)); }

Status PgStatement::BindNull(int index) {
  if (Status s = Bind(index, QString()); !s.ok()) return s;
  m_values[static_cast<size_t>(index - 1)].reset();
  return Status::Ok();
}

Status PgStatement::Execute() {
  Clear();
  if (!m_db || !m_db->m_conn) return Status::Error(ErrorKind::Invalid, QStringLiteral("the word index server is not open"));
  std::vector<const char*> values(m_values.size());
  for (size_t i = 0; i < m_values.size(); ++i) values[i] = m_values[i] ? m_values[i]->constData() : nullptr;
  PGresult* result = PQexecPrepared(m_db->m_conn, m_name.constData(), static_cast<int>(values.size()),
                                    values.data(), nullptr, nullptr, 0);
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
    return m_db->ResultError(result, QStringLiteral("step"), m_sql);
  m_db->m_changes = QByteArray(PQcmdTuples(result)).toInt();
  m_result = result;
  m_ran = true;
  return Status::Ok();
}

Result<bool> PgStatement::Next() {
  if (!m_ran) {
    if (Status s = Execute(); !s.ok()) return s;
  }
  if (!m_result) return false;
  ++m_row;
  return m_row < PQntuples(m_result);
}

Status PgStatement::Run() {
  Status s = Execute();
  Clear();
  return s;
}

int PgStatement::ColumnCount() const { return m_result ? PQnfields(m_result) : 0; }

QString PgStatement::ColumnName(int column) const {
  return m_result ? QString::fromUtf8(PQfname(m_result, column)) : QString();
}

int PgStatement::ColumnIndex(const QString& name) const {
  for (int c = 0; c < ColumnCount(); ++c)
    if (ColumnName(c).compare(name, Qt::CaseInsensitive) == 0) return c;
  return -1;
}

bool PgStatement::IsNull(int column) const {
  return !m_result || m_row < 0 || m_row >= PQntuples(m_result) || PQgetisnull(m_result, m_row, column);
}

qint64 PgStatement::Int(int column) const {
  return IsNull(column) ? 0 : QByteArray(PQgetvalue(m_result, m_row, column)).toLongLong();
}

double PgStatement::Double(int column) const {
  return IsNull(column) ? 0.0 : QByteArray(PQgetvalue(m_result, m_row, column)).toDouble();
}

QString PgStatement::Text(int column) const {
  return IsNull(column) ? QString() : QString::fromUtf8(PQgetvalue(m_result, m_row, column));
}

Result<qint64> PgStatement::Int(const QString& name) const {
  const int column = ColumnIndex(name);
  if (column < 0) return Status::Error(ErrorKind::NotFound, QStringLiteral("no column ") + name);
  return Int(column);
}

Result<QString> PgStatement::Text(const QString& name) const {
  const int column = ColumnIndex(name);
  if (column < 0) return Status::Error(ErrorKind::NotFound, QStringLiteral("no column ") + name);
  return Text(column);
}

// ---- connection ----

PgDatabase::PgDatabase() = default;

PgDatabase::~PgDatabase() { Close(); }

Status PgDatabase::Open(const QString& connection) {
  Close();
  m_display = DisplayConnection(connection);
  PGconn* conn = PQconnectdb(connection.toUtf8().constData());
  if (PQstatus(conn) != CONNECTION_OK) {
    const QString why = WithoutPassword(QString::fromUtf8(PQerrorMessage(conn)).trimmed(), connection);
    PQfinish(conn);
    const ErrorKind kind = why.contains(QLatin1String("password")) || why.contains(QLatin1String("authentication"))
                               ? ErrorKind::Invalid
                               : ErrorKind::IoError;
    return Status::Error(kind, QStringLiteral("cannot connect to the word index server %1: %2").arg(m_display, why));
  }
  m_conn = conn;
  // Each statement of ours names its tables in full; the session talks UTF-8 and
  // says nothing to the client's terminal.
  PQsetClientEncoding(m_conn, "UTF8");
  PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);
  return Status::Ok();
}

void PgDatabase::Close() {
  m_cache.clear();
  m_prepared.clear();
  m_depth = 0;
  if (m_conn) PQfinish(m_conn);
  m_conn = nullptr;
}

bool PgDatabase::Lost() const { return m_conn && PQstatus(m_conn) == CONNECTION_BAD; }

Status PgDatabase::ResultError(PGresult* result, const QString& what, const QString& sql) {
  const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
  QString why = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn)).trimmed();
  if (why.isEmpty()) why = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
  if (result) PQclear(result);
  if (Lost()) return Status::Error(ErrorKind::IoError, LostMessage(m_display, why));
  return Status::Error(KindOfState(state), QStringLiteral("%1: %2 [%3] (in: %4)")
                                               .arg(what, why, QString::fromLatin1(state), sql));
}

Status PgDatabase::CommandOk(PGresult* result, const QString& what, const QString& sql) {
  const ExecStatusType status = PQresultStatus(result);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
    PQclear(result);
    return Status::Ok();
  }
  return ResultError(result, what, sql);
}

Status PgDatabase::Execute(const QString& sql) {
  if (!m_conn) return Status::Error(ErrorKind::Invalid, QStringLiteral("the word index server is not open"));
  // PQexec returns the last statement's result; an earlier failure stops it there.
  return CommandOk(PQexec(m_conn, sql.toUtf8().constData()), QStringLiteral("execute"), sql);
}

Result<PgStatement> PgDatabase::Prepare(const QString& sql) {
  if (!m_conn) return Status::Error(ErrorKind::Invalid, QStringLiteral("the word index server is not open"));
  auto it = m_prepared.find(sql);
  if (it == m_prepared.end()) {
    int count = 0;
    const QByteArray text = NumberPlaceholders(sql, &count).toUtf8();
    const QByteArray name = "t" + QByteArray::number(static_cast<qulonglong>(m_prepared.size() + 1));
    if (Status s = CommandOk(PQprepare(m_conn, name.constData(), text.constData(), 0, nullptr),
                             QStringLiteral("prepare"), sql);
        !s.ok())
      return s;
    it = m_prepared.emplace(sql, std::make_pair(name, count)).first;
  }
  return PgStatement(this, sql, it->second.first, it->second.second);
}

Result<PgStatement*> PgDatabase::Cached(const QString& sql) {
  auto it = m_cache.find(sql);
  if (it != m_cache.end()) return it->second.get();
  Result<PgStatement> prepared = Prepare(sql);
  if (!prepared) return prepared.status();
  auto owned = std::make_unique<PgStatement>(std::move(*prepared));
  PgStatement* statement = owned.get();
  m_cache.emplace(sql, std::move(owned));
  return statement;
}

Result<bool> PgDatabase::HasTable(const QString& name) {
  Result<PgStatement*> st = Cached(QStringLiteral("SELECT to_regclass(?) IS NOT NULL;"));
  if (!st) return st.status();
  if (Status s = (*st)->BindAll(name.toLower()); !s.ok()) return s;
  Result<bool> row = (*st)->Next();
  if (!row) return row.status();
  const bool has = *row && (*st)->Text(0) == QLatin1String("t");
  (*st)->Reset();
  return has;
}

Status PgDatabase::Begin() {
  const QString sql = m_depth == 0 ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT sp%1").arg(m_depth);
  if (Status s = Execute(sql); !s.ok()) return s;
  ++m_depth;
  return Status::Ok();
}

Status PgDatabase::Commit() {
  if (m_depth == 0) return Status::Error(ErrorKind::Invalid, QStringLiteral("commit without a transaction"));
  --m_depth;
  const QString sql = m_depth == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_depth);
  if (m_depth > 0) return Execute(sql);
  // A transaction that failed part-way ends in a rollback whatever is asked: the
  // server says so by answering COMMIT with ROLLBACK, which must not pass as done.
  PGresult* result = PQexec(m_conn, "COMMIT");
  if (PQresultStatus(result) == PGRES_COMMAND_OK && qstrcmp(PQcmdStatus(result), "ROLLBACK") == 0) {
    PQclear(result);
    return Status::Error(ErrorKind::Aborted,
                         QStringLiteral("the transaction failed earlier and was rolled back (%1)").arg(m_display));
  }
  return CommandOk(result, QStringLiteral("commit"), sql);
}

Status PgDatabase::Rollback() {
  if (m_depth == 0) return Status::Error(ErrorKind::Invalid, QStringLiteral("rollback without a transaction"));
  --m_depth;
  if (m_depth == 0) return Execute(QStringLiteral("ROLLBACK"));
  return Execute(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1; RELEASE SAVEPOINT sp%1").arg(m_depth));
}

}  // namespace tavik
