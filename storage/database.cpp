// SQLite (SQLCipher) behind Database, Statement and Transaction. The only file
// that includes the engine's header. Every engine error becomes a Status carrying
// the engine's message, the store's path or the statement's text.
#define SQLITE_HAS_CODEC 1
#include "storage/database.h"

#include <sqlcipher/sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/native_files.h"
#include "common/paths.h"

namespace tavik {

namespace {

constexpr int kPageSize = 4096;
constexpr int kBusyTimeoutMs = 2000;
const char kDefaultStorePassword[] = "qx84172m";

ErrorKind KindOf(int code) {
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

}  // namespace

QString StorePassword() {
  if (qEnvironmentVariableIsEmpty("TAVIK_STORE_PASSWORD")) return QString::fromLatin1(kDefaultStorePassword);
  return qEnvironmentVariable("TAVIK_STORE_PASSWORD");
}

QString FoldKey(const QString& text) { return text.normalized(QString::NormalizationForm_C).toCaseFolded(); }

Status CheckCipherActive() {
  Database db;
  Status status = db.Open(QStringLiteral(":memory:"), QString(), OpenMode::Create);
  if (!status.ok()) return status;
  Result<Statement> st = db.Prepare(QStringLiteral("PRAGMA cipher_version;"));
  if (!st.ok()) return st.status();
  Result<bool> row = st->Next();
  if (!row.ok()) return row.status();
  if (!*row || st->Text(0).isEmpty()) {
    return Status::Error(
        ErrorKind::Unsupported,
        QStringLiteral("The database engine has no encryption (PRAGMA cipher_version is silent); "
                       "the stores would be written in the clear."));
  }
  return Status::Ok();
}

// ---- Statement ----

Statement::Statement(sqlite3_stmt* stmt, sqlite3* db, QString sql)
    : m_stmt(stmt), m_db(db), m_sql(std::move(sql)) {}

Statement::Statement(Statement&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_db(other.m_db), m_sql(std::move(other.m_sql)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (m_stmt) sqlite3_finalize(m_stmt);
    m_stmt = std::exchange(other.m_stmt, nullptr);
    m_db = other.m_db;
    m_sql = std::move(other.m_sql);
  }
  return *this;
}

Statement::~Statement() {
  if (m_stmt) sqlite3_finalize(m_stmt);
}

Status Statement::Error(int code, const QString& what) const {
  const QString engine =
      m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromLatin1(sqlite3_errstr(code));
  return Status::Error(KindOf(code), QStringLiteral("%1: %2 (in: %3)").arg(what, engine, m_sql));
}

void Statement::Reset() {
  if (!m_stmt) return;
  sqlite3_reset(m_stmt);
  sqlite3_clear_bindings(m_stmt);
}

Status Statement::Bind(int index, qint64 value) {
  if (!m_stmt) return Status::Error(ErrorKind::Invalid, QStringLiteral("bind on an unprepared statement"));
  const int rc = sqlite3_bind_int64(m_stmt, index, value);
  return rc == SQLITE_OK ? Status::Ok() : Error(rc, QStringLiteral("bind %1").arg(index));
}

Status Statement::Bind(int index, double value) {
  if (!m_stmt) return Status::Error(ErrorKind::Invalid, QStringLiteral("bind on an unprepared statement"));
  const int rc = sqlite3_bind_double(m_stmt, index, value);
  return rc == SQLITE_OK ? Status::Ok() : Error(rc, QStringLiteral("bind %1").arg(index));
}

Status Statement::Bind(int index, const QString& value) {
  if (!m_stmt) return Status::Error(ErrorKind::Invalid, QStringLiteral("bind on an unprepared statement"));
  const QByteArray utf8 = value.toUtf8();
  const int rc =
      sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  return rc == SQLITE_OK ? Status::Ok() : Error(rc, QStringLiteral("bind %1").arg(index));
}

Status Statement::BindNull(int index) {
  if (!m_stmt) return Status::Error(ErrorKind::Invalid, QStringLiteral("bind on an unprepared statement"));
  const int rc = sqlite3_bind_null(m_stmt, index);
  return rc == SQLITE_OK ? Status::Ok() : Error(rc, QStringLiteral("bind %1").arg(index));
}

Result<bool> Statement::Next() {
  if (!m_stmt) return Status::Error(ErrorKind::Invalid, QStringLiteral("step on an unprepared statement"));
  const int rc = sqlite3_step(m_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Status error = Error(rc, QStringLiteral("step"));
  sqlite3_reset(m_stmt);
  return error;
}

Status Statement::Run() {
  for (;;) {
    Result<bool> row = Next();
    if (!row.ok()) return row.status();
    if (!*row) break;
  }
  sqlite3_reset(m_stmt);
  return Status::Ok();
}

int Statement::ColumnCount() const { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }

QString Statement::ColumnName(int column) const {
  const char* name = m_stmt ? sqlite3_column_name(m_stmt, column) : nullptr;
  return name ? QString::fromUtf8(name) : QString();
}

int Statement::ColumnIndex(const QString& name) const {
  const int n = ColumnCount();
  for (int i = 0; i < n; ++i) {
    if (ColumnName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

qint64 Statement::Int(int column) const { return sqlite3_column_int64(m_stmt, column); }

double Statement::Double(int column) const { return sqlite3_column_double(m_stmt, column); }

QString Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
  if (!text) return QString();
  return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

Result<qint64> Statement::Int(const QString& name) const {
  const int column = ColumnIndex(name);
  if (column < 0)
    return Status::Error(ErrorKind::NotFound, QStringLiteral("no column %1 (in: %2)").arg(name, m_sql));
  return Int(column);
}

Result<QString> Statement::Text(const QString& name) const {
  const int column = ColumnIndex(name);
  if (column < 0)
    return Status::Error(ErrorKind::NotFound, QStringLiteral("no column %1 (in: %2)").arg(name, m_sql));
  return Text(column);
}

// ---- Database ----

Database::Database() = default;

Database::~Database() { Close(); }

Status Database::Error(int code, const QString& what) const {
  const QString engine =
      m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromLatin1(sqlite3_errstr(code));
  return Status::Error(KindOf(code), QStringLiteral("%1: %2 (%3)").arg(what, engine, m_path));
}

Status Database::Open(const QString& path, const QString& password, OpenMode mode) {
  Close();
  m_path = path;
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
  const int rc = sqlite3_open_v2(PathBytes(path).constData(), &m_db, flags, nullptr);
  if (rc != SQLITE_OK) {
    Status error = Error(rc, QStringLiteral("open"));
    Close();
    return error;
  }
  sqlite3_extended_result_codes(m_db, 1);
  sqlite3_busy_timeout(m_db, kBusyTimeoutMs);

  Status status;
  if (!password.isEmpty()) {
    const QByteArray key = password.toUtf8();
    const int keyRc = sqlite3_key(m_db, key.constData(), static_cast<int>(key.size()));
    if (keyRc != SQLITE_OK) status = Error(keyRc, QStringLiteral("key"));
    if (status.ok()) status = Execute(QStringLiteral("PRAGMA cipher_page_size = %1;").arg(kPageSize));
  } else {
    // Takes effect only on a new file; an existing one keeps its page size.
    status = Execute(QStringLiteral("PRAGMA page_size = %1;").arg(kPageSize));
  }
  // Reading the schema is the first access to the file's pages, so a wrong key is
  // found here, before anything could be written.
  if (status.ok()) status = Execute(QStringLiteral("SELECT count(*) FROM sqlite_master;"));
  if (!status.ok()) {
    Close();
    m_path = path;
    return status;
  }
  return Status::Ok();
}

void Database::Close() {
  m_cache.clear();
  if (m_db) sqlite3_close_v2(m_db);
  m_db = nullptr;
  m_depth = 0;
}

Status Database::Execute(const QString& sql) {
  if (!m_db) return Status::Error(ErrorKind::Invalid, QStringLiteral("store not open (in: %1)").arg(sql));
  char* message = nullptr;
  const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return Status::Ok();
  const QString text = message ? QString::fromUtf8(message) : QString::fromLatin1(sqlite3_errstr(rc));
  sqlite3_free(message);
  return Status::Error(KindOf(rc), QStringLiteral("%1 (in: %2; %3)").arg(text, sql, m_path));
}

Result<Statement> Database::Prepare(const QString& sql) {
  if (!m_db) return Status::Error(ErrorKind::Invalid, QStringLiteral("store not open (in: %1)").arg(sql));
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, &tail);
  if (rc != SQLITE_OK) {
    return Status::Error(
        KindOf(rc), QStringLiteral("prepare: %1 (in: %2)").arg(QString::fromUtf8(sqlite3_errmsg(m_db)), sql));
  }
  Statement statement(stmt, m_db, sql);
  if (!stmt || (tail && !QByteArray(tail).trimmed().isEmpty())) {
    return Status::Error(ErrorKind::Invalid,
                         QStringLiteral("prepare: exactly one statement expected (in: %1)").arg(sql));
  }
  return statement;
}

Result<Statement*> Database::Cached(const QString& sql) {
  auto found = m_cache.find(sql);
  if (found != m_cache.end()) return found->second.get();
  Result<Statement> prepared = Prepare(sql);
  if (!prepared.ok()) return prepared.status();
  auto statement = std::make_unique<Statement>(std::move(*prepared));
  Statement* raw = statement.get();
  m_cache.emplace(sql, std::move(statement));
  return raw;
}

Result<bool> Database::HasTable(const QString& name) {
  Result<Statement> st =
      Prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?;"));
  if (!st.ok()) return st.status();
  if (Status s = st->BindAll(name); !s.ok()) return s;
  Result<bool> row = st->Next();
  if (!row.ok()) return row.status();
  return *row && st->Int(0) > 0;
}

qint64 Database::LastInsertId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

int Database::Changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

Status Database::Begin() {
  const Status status = m_depth == 0 ? Execute(QStringLiteral("BEGIN;"))
                                     : Execute(QStringLiteral("SAVEPOINT tavik_%1;").arg(m_depth));
  if (status.ok()) ++m_depth;
  return status;
}

Status Database::Commit() {
  if (m_depth == 0)
    return Status::Error(ErrorKind::Invalid, QStringLiteral("commit without a transaction (%1)").arg(m_path));
  if (m_depth > 1) {
    const Status status = Execute(QStringLiteral("RELEASE tavik_%1;").arg(m_depth - 1));
    if (status.ok()) --m_depth;
    return status;
  }
  const Status status = Execute(QStringLiteral("COMMIT;"));
  if (!status.ok() && !sqlite3_get_autocommit(m_db)) {
    // A commit that cannot finish is undone, so the connection is never left with
    // a transaction that nobody will close.
    (void)Execute(QStringLiteral("ROLLBACK;"));
  }
  m_depth = 0;
  return status;
}

Status Database::Rollback() {
  if (m_depth == 0)
    return Status::Error(ErrorKind::Invalid,
                         QStringLiteral("rollback without a transaction (%1)").arg(m_path));
  if (m_depth > 1) {
    const QString name = QStringLiteral("tavik_%1").arg(m_depth - 1);
    --m_depth;
    return Execute(QStringLiteral("ROLLBACK TO %1; RELEASE %1;").arg(name));
  }
  m_depth = 0;
  if (sqlite3_get_autocommit(m_db)) return Status::Ok();  // the engine already undid it
  return Execute(QStringLiteral("ROLLBACK;"));
}

Status CreateStoreFile(const QString& path, const QString& password,
                       const std::function<Status(Database&)>& build) {
  const QString partial = path + QStringLiteral(".part");
  for (const QString& stale :
       {partial, partial + QStringLiteral("-journal"), partial + QStringLiteral("-wal")})
    RemoveFile(stale);
  Status status;
  {
    Database db;
    status = db.Open(partial, password, OpenMode::Create);
    if (status.ok()) status = build(db);
  }
  // Journals beside a store that is only now made belong to no store: left, the
  // engine would replay them into the new file.
  if (status.ok())
    for (const char* sidecar : {"-journal", "-wal", "-shm"}) RemoveFile(path + QLatin1String(sidecar));
  if (status.ok() && std::rename(PathBytes(partial).constData(), PathBytes(path).constData()) != 0)
    status = Status::Error(ErrorKind::IoError,
                           QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
  if (!status.ok()) RemoveFile(partial);
  return status;
}

}  // namespace tavik
