// Database, Statement and Transaction over the engine seam: the nesting of
// transactions, the statement cache and the whole-or-nothing store creation are
// kept here once for every engine.
#include "storage/database.h"

#include <utility>

#include "common/native_files.h"
#include "common/paths.h"

namespace tavik {

namespace {

const char kDefaultStorePassword[] = "qx84172m";

}  // namespace

// The environment variable overrides the built-in default, and a variable that is set but empty
// counts as unset.
QString StorePassword() {
  if (qEnvironmentVariableIsEmpty("TAVIK_STORE_PASSWORD")) return QString::fromLatin1(kDefaultStorePassword);
  return qEnvironmentVariable("TAVIK_STORE_PASSWORD");
}

// NFC first, then case folding, so a composed or decomposed accent and any capitals give one key:
// "CAFÉ" and "café" fold alike.
QString FoldKey(const QString& text) { return text.normalized(QString::NormalizationForm_C).toCaseFolded(); }

Status CheckCipherActive() { return LocalSqlEngine().SelfCheck(); }

// ---- Statement ----

const QString& Statement::Sql() const {
  // A static empty string, so a reference can still be returned for a statement with nothing
  // beneath it.
  static const QString none;
  return m_st ? m_st->Sql() : none;
}

Status Statement::Unprepared() {
  return Status::Error(ErrorKind::Invalid, QStringLiteral("use of an unprepared statement"));
}

// Rows are stepped through and discarded until the end or the first error. The rewind, which lets
// the statement run again, happens only after success.
Status Statement::Run() {
  for (;;) {
    Result<bool> row = Next();
    if (!row.ok()) return row.status();
    if (!*row) break;
  }
  m_st->Rewind();
  return Status::Ok();
}

// Column names are compared case-insensitively and the first match wins; -1 means no such column.
int Statement::ColumnIndex(const QString& name) const {
  const int n = ColumnCount();
  for (int i = 0; i < n; ++i) {
    if (ColumnName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

// The NotFound error names the statement's SQL so a bad column name can be traced to its query.
Result<qint64> Statement::Int(const QString& name) const {
  const int column = ColumnIndex(name);
  if (column < 0)
    return Status::Error(ErrorKind::NotFound, QStringLiteral("no column %1 (in: %2)").arg(name, Sql()));
  return Int(column);
}

Result<QString> Statement::Text(const QString& name) const {
  const int column = ColumnIndex(name);
  if (column < 0)
    return Status::Error(ErrorKind::NotFound, QStringLiteral("no column %1 (in: %2)").arg(name, Sql()));
  return Text(column);
}

// ---- Database ----

Database::Database() = default;

Database::~Database() { Close(); }

Status Database::NotOpen(const QString& what) const {
  return Status::Error(ErrorKind::Invalid, QStringLiteral("store not open (in: %1)").arg(what));
}

// Any earlier connection is closed first. The new location is recorded even when opening fails,
// which leaves the database closed but with that path.
Status Database::Open(const SqlEngine& engine, const QString& location, const QString& password,
                      OpenMode mode) {
  Close();
  m_path = location;
  Result<std::unique_ptr<SqlConnection>> connection = engine.Open(location, password, mode);
  if (!connection.ok()) return connection.status();
  m_db = std::move(*connection);
  return Status::Ok();
}

// The path is taken from the connection only when one is given; a null connection leaves the
// database closed.
void Database::Adopt(std::unique_ptr<SqlConnection> connection) {
  Close();
  m_db = std::move(connection);
  if (m_db) m_path = m_db->Location();
}

void Database::Close() {
  // Statements before their connection: a statement may not outlive it.
  m_cache.clear();
  m_db.reset();
  // Transactions die with their connection, so the nesting count starts again at zero.
  m_depth = 0;
}

Status Database::Execute(const QString& sql) { return m_db ? m_db->Execute(sql) : NotOpen(sql); }

Result<Statement> Database::Prepare(const QString& sql, const QString& idColumn) {
  if (!m_db) return NotOpen(sql);
  Result<std::unique_ptr<SqlStatement>> prepared = m_db->Prepare(sql, idColumn);
  if (!prepared.ok()) return prepared.status();
  return Statement(std::move(*prepared));
}

// The cache is keyed on SQL text alone, so a later call with the same SQL and a different idColumn
// gets the first statement. Failures are not cached and are prepared again next time. Returned
// pointers stay valid until Close clears the map.
Result<Statement*> Database::Cached(const QString& sql, const QString& idColumn) {
  auto found = m_cache.find(sql);
  if (found != m_cache.end()) return found->second.get();
  Result<Statement> prepared = Prepare(sql, idColumn);
  if (!prepared.ok()) return prepared.status();
  auto statement = std::make_unique<Statement>(std::move(*prepared));
  Statement* raw = statement.get();
  m_cache.emplace(sql, std::move(statement));
  return raw;
}

Result<bool> Database::HasTable(const QString& name) {
  if (!m_db) return NotOpen(name);
  return m_db->HasTable(name);
}

Result<bool> Database::HasColumn(const QString& table, const QString& column) {
  if (!m_db) return NotOpen(table);
  return m_db->HasColumn(table, column);
}

Result<int> Database::SchemaVersion() {
  if (!m_db) return NotOpen(QStringLiteral("schema version"));
  return m_db->SchemaVersion();
}

Status Database::SetSchemaVersion(int version) {
  return m_db ? m_db->SetSchemaVersion(version) : NotOpen(QStringLiteral("schema version"));
}

Status Database::CopyIn(const QString& sql, const QByteArray& rows) {
  return m_db ? m_db->CopyIn(sql, rows) : NotOpen(sql);
}

Status Database::TuneForManyWrites() {
  return m_db ? m_db->TuneForManyWrites() : NotOpen(QStringLiteral("tuning"));
}

Status Database::Begin() {
  if (!m_db) return NotOpen(QStringLiteral("begin"));
  // The engine gets the current depth: 0 opens the outer transaction, and a higher value a nested
  // level.
  const Status status = m_db->Begin(m_depth);
  if (status.ok()) ++m_depth;
  return status;
}

// Nested commits drop the depth only on success: from 2, Commit(1) leaves 1, then Commit(0) leaves
// 0. The outer level zeroes the depth before the engine call, so a failed outer commit still
// counts no open transaction.
Status Database::Commit() {
  if (m_depth == 0)
    return Status::Error(ErrorKind::Invalid, QStringLiteral("commit without a transaction (%1)").arg(m_path));
  if (m_depth > 1) {
    const Status status = m_db->Commit(m_depth - 1);
    if (status.ok()) --m_depth;
    return status;
  }
  m_depth = 0;
  return m_db->Commit(0);
}

Status Database::Rollback() {
  if (m_depth == 0)
    return Status::Error(ErrorKind::Invalid,
                         QStringLiteral("rollback without a transaction (%1)").arg(m_path));
  // The depth drops even when the engine's rollback then fails.
  --m_depth;
  if (m_depth > 0) return m_db->Rollback(m_depth);
  if (!m_db->InTransaction()) return Status::Ok();  // the engine already undid it
  return m_db->Rollback(0);
}

// The build runs in its own scope, so the Database closes the connection before FinishStore learns
// whether the build succeeded. A build error is returned in preference to FinishStore's result.
Status CreateStoreFile(const SqlEngine& engine, const QString& path, const QString& password,
                       const std::function<Status(Database&)>& build) {
  Result<std::unique_ptr<SqlConnection>> fresh = engine.StartStore(path, password);
  if (!fresh.ok()) return fresh.status();
  Status status;
  {
    Database db;
    db.Adopt(std::move(*fresh));
    status = build(db);
  }
  const Status finished = engine.FinishStore(path, status.ok());
  return status.ok() ? finished : status;
}

}  // namespace tavik
