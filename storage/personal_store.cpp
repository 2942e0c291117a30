// Personal.mdb: its schema and default lists, the saving and loading of queries,
// restore records and extension lists. A query row is filed under a key column
// (quotes blanked, trimmed, case-folded) so GetQueryId finds exactly what SaveQuery
// stored, apostrophes included. Ids are AUTOINCREMENT: the word rows of a deleted
// query stay behind and must never be inherited by a later query.
#include "storage/personal_store.h"

#include <QFile>
#include <QFileInfo>
#include <set>
#include <tuple>

#include "common/native_files.h"
#include "common/program_files.h"
#include "storage/thesaurus_store.h"
#include "storage/word_index.h"
#include "storage/word_index_location.h"

namespace tavik {

namespace {

// Joined to setupDir with no separator added, at every place a path is built.
const QString kStoreName = QString::fromLatin1(kPersonalFileName);

// Run as one Execute when a store is made. tblWords.QueryId refers to tblQuery.Id,
// tblSynonyms.SearchId to tblWords.Id, and tblLocations.QueryId to tblQuery.Id; QueryIndex covers
// exactly the three columns GetQueryId filters on.
const char kSchema[] =
    "CREATE TABLE tblQuery (Id INTEGER PRIMARY KEY AUTOINCREMENT, Query TEXT, Type INTEGER, UT INTEGER, "
    "QueryKey TEXT);"
    "CREATE INDEX QueryIndex ON tblQuery (QueryKey, Type, UT);"
    "CREATE TABLE tblWords (Id INTEGER PRIMARY KEY AUTOINCREMENT, QueryId INTEGER, WordId INTEGER);"
    "CREATE INDEX QueryWordIndex ON tblWords (QueryId, WordId);"
    "CREATE TABLE tblSynonyms (SearchId INTEGER, SynonymId INTEGER);"
    "CREATE INDEX SearchIdIndex ON tblSynonyms (SearchId);"
    "CREATE TABLE tblLocations (QueryId INTEGER, Source INTEGER, Field INTEGER, Record INTEGER);"
    "CREATE INDEX QueryIdIndex ON tblLocations (QueryId);"
    "CREATE TABLE tblRestore (OldPath TEXT, NewPath TEXT, Source TEXT);"
    "CREATE INDEX NewPathIndex ON tblRestore (NewPath);"
    "CREATE TABLE tblIndexExt (Extensions TEXT);"
    "CREATE TABLE tblAvailableExt (Extensions TEXT);";

// The settings came later than the other tables: every open makes their table
// when it is missing, in new stores and in those of older versions alike.
const QString kAddSettings =
    QStringLiteral("CREATE TABLE IF NOT EXISTS tblSettings (Name TEXT PRIMARY KEY, Value TEXT);");
const QString kSettingsTable = QStringLiteral("tblSettings");
const QString kWordIndexSetting = QStringLiteral("WordIndex");
const QString kReadSetting = QStringLiteral("SELECT Value FROM tblSettings WHERE Name = ?;");
// Name is the primary key, so INSERT OR REPLACE keeps at most one row per setting name.
const QString kWriteSetting =
    QStringLiteral("INSERT OR REPLACE INTO tblSettings (Name, Value) VALUES (?, ?);");

const QString kInsertQuery =
    QStringLiteral("INSERT INTO tblQuery (Query, Type, UT, QueryKey) VALUES (?, ?, ?, ?);");
// When several rows share key, type and UT, ORDER BY Id makes GetQueryId return the lowest id.
const QString kGetQueryId =
    QStringLiteral("SELECT Id FROM tblQuery WHERE QueryKey = ? AND Type = ? AND UT = ? ORDER BY Id;");
const QString kInsertQueryWord = QStringLiteral("INSERT INTO tblWords (QueryId, WordId) VALUES (?, ?);");
const QString kGetQueryWordId =
    QStringLiteral("SELECT Id FROM tblWords WHERE QueryId = ? AND WordId = ? ORDER BY Id;");
const QString kInsertSynonym = QStringLiteral("INSERT INTO tblSynonyms (SearchId, SynonymId) VALUES (?, ?);");
const QString kInsertLocation =
    QStringLiteral("INSERT INTO tblLocations (QueryId, Source, Field, Record) VALUES (?, ?, ?, ?);");
const QString kDeleteQuery = QStringLiteral("DELETE FROM tblQuery WHERE Id = ?;");
const QString kDeleteQueryLocations = QStringLiteral("DELETE FROM tblLocations WHERE QueryId = ?;");
const QString kDeleteQueryLocation =
    QStringLiteral("DELETE FROM tblLocations WHERE QueryId = ? AND Source = ? AND Field = ? AND Record = ?;");
// Read with SELECT *, and LoadQueries then picks its columns by name in any letter case.
const QString kLoadQueries = QStringLiteral("SELECT * FROM tblQuery ORDER BY Id;");
// These tables have no key of their own, so rowid order is the order the rows were inserted.
const QString kLoadQueryLocations =
    QStringLiteral("SELECT * FROM tblLocations WHERE QueryId = ? ORDER BY rowid;");
const QString kLoadQueryWords = QStringLiteral("SELECT * FROM tblWords WHERE QueryId = ? ORDER BY Id;");
const QString kLoadWordSynonyms =
    QStringLiteral("SELECT * FROM tblSynonyms WHERE SearchId = ? ORDER BY rowid;");
const QString kInsertRestore =
    QStringLiteral("INSERT INTO tblRestore (OldPath, NewPath, Source) VALUES (?, ?, ?);");
const QString kHasRestore = QStringLiteral("SELECT count(*) FROM tblRestore WHERE NewPath = ?;");
const QString kGetRestore =
    QStringLiteral("SELECT OldPath, Source FROM tblRestore WHERE NewPath = ? ORDER BY rowid;");
const QString kDeleteRestores = QStringLiteral("DELETE FROM tblRestore WHERE NewPath = ?;");
const QString kDeleteRestore =
    QStringLiteral("DELETE FROM tblRestore WHERE OldPath = ? AND NewPath = ? AND Source = ?;");

// Table names cannot be bound; only the two known tables are ever spliced in.
QString DeleteAllSql(const QString& table) { return QStringLiteral("DELETE FROM %1;").arg(table); }
// These builders are reached only after IsExtensionTable, or with one of the two table constants.
QString ReadExtensionsSql(const QString& table) {
  return QStringLiteral("SELECT Extensions FROM %1 ORDER BY rowid;").arg(table);
}
QString WriteExtensionSql(const QString& table) {
  return QStringLiteral("INSERT INTO %1 (Extensions) VALUES (?);").arg(table);
}

// The form a query text is filed and found under.
QString QueryKey(const QString& query) { return FoldKey(BlankQuotes(query)); }

using PlaceKey = std::tuple<qint64, qint64, qint64>;

// True when the place was met before; remembers it otherwise. Duplicates keep their
// first occurrence.
bool IsDuplicateLocation(const Location& location, std::set<PlaceKey>& seen) {
  // The set orders places by Source, then Field, then Record; insert's second member is false when
  // the place is already present.
  const PlaceKey key{location.Source, location.Field, location.Record};
  return !seen.insert(key).second;
}

}  // namespace

// Written into tblIndexExt, and the next function's list into tblAvailableExt, when a store is
// first made.
QStringList DefaultIndexExtensions() {
  return {QStringLiteral(".txt"),  QStringLiteral(".htm"),  QStringLiteral(".html"),
          QStringLiteral(".doc"),  QStringLiteral(".docx"), QStringLiteral(".odt"),
          QStringLiteral(".rtf"),  QStringLiteral(".pdf"),  QStringLiteral(".xls"),
          QStringLiteral(".xlsx"), QStringLiteral(".mdb"),  QStringLiteral(".accdb")};
}

QStringList DefaultAvailableExtensions() {
  return {QStringLiteral(".lnk"), QStringLiteral(".csv"), QStringLiteral(".md"), QStringLiteral(".xml"),
          QStringLiteral(".ods")};
}

PersonalStore::PersonalStore(LogSink& log, WordIndex& wordIndex, QString password)
    : m_log(log), m_wordIndex(wordIndex), m_password(std::move(password)) {}

PersonalStore::~PersonalStore() { ClosePersonalDb(); }

// Records the status and yields false, so callers can write `return Fail(s)` or `s.ok() ||
// Fail(s)`.
bool PersonalStore::Fail(const Status& status) {
  m_lastError = status;
  return false;
}

// The pointer is owned by m_db's cache and stays valid until the store is closed. On failure the
// error is kept in m_lastError and null is returned.
Statement* PersonalStore::Prepared(const QString& sql) {
  Result<Statement*> statement = m_db.Cached(sql);
  if (!statement.ok()) {
    m_lastError = statement.status();
    return nullptr;
  }
  return *statement;
}

// Binds, then runs. Callers bind with BindAll, which resets first, so no binding from an earlier
// use carries over.
bool PersonalStore::Run(const QString& sql, const std::function<Status(Statement&)>& bind) {
  Statement* st = Prepared(sql);
  if (!st) return false;
  Status s = bind(*st);
  if (s.ok()) s = st->Run();
  return s.ok() || Fail(s);
}

// Reads every row of a statement; `row` sees each one. False on an engine error.
static bool ReadRows(Statement& st, const std::function<void(const Statement&)>& row, Status& error) {
  for (;;) {
    Result<bool> next = st.Next();
    if (!next.ok()) {
      error = next.status();
      return false;
    }
    if (!*next) break;
    row(st);
  }
  st.Reset();
  return true;
}

// ---- open, create, close ----

bool PersonalStore::CreatePersonalDb(const QString& path) {
  // The schema and both default lists are written in one transaction inside build. Any failure is
  // returned from build, so CreateStoreFile leaves no store at path.
  const Status made = CreateStoreFile(path, m_password, [](Database& db) {
    Transaction transaction(db);
    Status s = transaction.status();
    if (s.ok()) s = db.Execute(QString::fromLatin1(kSchema));
    // A statement is prepared once per table. After an earlier failure, insert carries that
    // failure instead, and the inner loop stops at once.
    for (const auto& [table, list] : {std::pair{kIndexExtTable, DefaultIndexExtensions()},
                                      std::pair{kAvailableExtTable, DefaultAvailableExtensions()}}) {
      Result<Statement> insert = s.ok() ? db.Prepare(WriteExtensionSql(table)) : Result<Statement>(s);
      for (const QString& extension : list) {
        if (!insert.ok()) break;
        s = insert->BindAll(extension);
        if (s.ok()) s = insert->Run();
        if (!s.ok()) break;
      }
      // A failed prepare becomes the build's status, so the transaction is not committed.
      if (!insert.ok()) s = insert.status();
    }
    // The transaction is committed only when every step succeeded; otherwise the guard rolls back
    // as it is destroyed.
    return s.ok() ? transaction.Commit() : s;
  });
  return made.ok() || Fail(made);
}

// The connection is reopened only when it is closed or points at another setup directory. The
// settings table is offered again on every call.
bool PersonalStore::OpenPersonalDb(const QString& setupDir) {
  const QString path = setupDir + kStoreName;
  if (!m_db.IsOpen() || m_path != path) {
    ClosePersonalDb();
    // An empty file (left by an interrupted creation of an older version) holds
    // nothing and is made again.
    if (StatPath(path).size == 0 && !CreatePersonalDb(path)) return false;
    // Opened with ReadWrite, so a missing file fails here rather than being made.
    const Status s = m_db.Open(path, m_password, OpenMode::ReadWrite);
    if (!s.ok()) return Fail(s);
    m_path = path;
  }
  // A store that cannot take the new table (a read-only file) still serves
  // everything else; saving a setting then reports why.
  (void)m_db.Execute(kAddSettings);
  return true;
}

namespace {

// A store without the settings table yields an empty setting, not an error. Only the first row is
// read.
Result<QString> ReadSetting(Database& db) {
  Result<bool> has = db.HasTable(kSettingsTable);
  if (!has.ok()) return has.status();
  if (!*has) return QString();
  Result<Statement> read = db.Prepare(kReadSetting);
  if (!read.ok()) return read.status();
  if (const Status s = read->BindAll(kWordIndexSetting); !s.ok()) return s;
  Result<bool> row = read->Next();
  if (!row.ok()) return row.status();
  return *row ? read->Text(0) : QString();
}

}  // namespace

// Opens a private read-only connection, which is closed on return. A zero-size file yields an
// empty setting without being opened.
Result<QString> ReadStoredWordIndexSetting(const QString& setupDir, const QString& password) {
  const QString path = setupDir + kStoreName;
  if (StatPath(path).size == 0) return QString();
  Database db;
  if (const Status s = db.Open(path, password, OpenMode::ReadOnly); !s.ok()) return s;
  return ReadSetting(db);
}

// When the shared connection cannot be opened read-write, the setting is read through a read-only
// connection of its own. The member then stays closed, because ClosePersonalDb has already cleared
// m_path.
Result<QString> PersonalStore::ReadWordIndexSetting(const QString& setupDir) {
  const QString path = setupDir + kStoreName;
  if (StatPath(path).size == 0) return QString();
  if (!m_db.IsOpen() || m_path != path) {
    ClosePersonalDb();
    if (!m_db.Open(path, m_password, OpenMode::ReadWrite).ok())
      return ReadStoredWordIndexSetting(setupDir, m_password);
    m_path = path;
  }
  return ReadSetting(m_db);
}

// Closing also drops every cached statement, so pointers from Prepared must not be used after this
// call.
bool PersonalStore::ClosePersonalDb() {
  m_db.Close();
  m_path.clear();
  return true;
}

// ---- extension lists ----

bool PersonalStore::IsExtensionTable(const QString& table) const {
  return table == kIndexExtTable || table == kAvailableExtTable;
}

// A table that exists but is empty also yields false, and then m_lastError is left unchanged. Only
// an unknown table or a read error records one.
bool PersonalStore::ReadExtensions(const QString& table, QStringList& list) {
  list.clear();
  if (!IsExtensionTable(table))
    return Fail(Status::Error(ErrorKind::Invalid, QStringLiteral("no extension table ") + table));
  Statement* st = Prepared(ReadExtensionsSql(table));
  if (!st) return false;
  st->Reset();
  Status error;
  if (!ReadRows(
          *st, [&](const Statement& row) { list << row.Text(0); }, error)) {
    list.clear();
    return Fail(error);
  }
  return !list.isEmpty();
}

// Each extension is inserted by its own Run. At the first failure the loop stops, and rows already
// written stay within the caller's transaction.
bool PersonalStore::WriteExtensions(const QString& table, const QStringList& list) {
  if (!IsExtensionTable(table))
    return Fail(Status::Error(ErrorKind::Invalid, QStringLiteral("no extension table ") + table));
  for (const QString& extension : list) {
    if (!Run(WriteExtensionSql(table), [&](Statement& st) { return st.BindAll(extension); })) return false;
  }
  return true;
}

bool PersonalStore::DeleteAllExtensions(const QString& table) {
  if (!IsExtensionTable(table))
    return Fail(Status::Error(ErrorKind::Invalid, QStringLiteral("no extension table ") + table));
  // The DELETE has no parameters, so the bind step does nothing.
  return Run(DeleteAllSql(table), [](Statement&) { return Status::Ok(); });
}

// The results of both reads are ignored. The return value tells only whether the store is open,
// and either list may come back empty.
bool PersonalStore::LoadExtensionLists(QStringList& available, QStringList& indexed) {
  ReadExtensions(kIndexExtTable, indexed);
  ReadExtensions(kAvailableExtTable, available);
  return IsOpen();
}

// Both lists are attempted even when the first fails. The short-circuit in each condition skips a
// list's write when its delete failed. The transaction is committed whenever Begin succeeded; if
// Begin failed, the steps ran without a transaction.
bool PersonalStore::SaveExtensionLists(const QStringList& available, const QStringList& indexed) {
  Transaction transaction(m_db);
  // A list whose table cannot be emptied is not written: it would be doubled.
  bool failed = false;
  if (!DeleteAllExtensions(kIndexExtTable) || !WriteExtensions(kIndexExtTable, indexed)) {
    m_log.LogMessage(QStringLiteral("WARNING: Failed to save index extensions."), kOutputLog);
    failed = true;
  }
  if (!DeleteAllExtensions(kAvailableExtTable) || !WriteExtensions(kAvailableExtTable, available)) {
    m_log.LogMessage(QStringLiteral("WARNING: Failed to save available extensions."), kOutputLog);
    failed = true;
  }
  if (transaction.status().ok()) {
    if (Status s = transaction.Commit(); !s.ok()) return Fail(s);
  }
  return !failed;
}

// ---- settings ----

bool PersonalStore::LoadWordIndexSetting(QString& setting) {
  setting.clear();
  Statement* st = Prepared(kReadSetting);
  if (!st) return false;
  const Status bound = st->BindAll(kWordIndexSetting);
  Result<bool> row = bound.ok() ? st->Next() : Result<bool>(bound);
  if (!row.ok()) return Fail(row.status());
  if (*row) setting = st->Text(0);
  st->Reset();
  return true;
}

// The setting must pass CheckStorableSetting before it is stored, and it is stored trimmed.
Status PersonalStore::SaveWordIndexSetting(const QString& setting) {
  if (Status storable = CheckStorableSetting(setting); !storable.ok()) {
    m_lastError = storable;
    return storable;
  }
  const QString kept = setting.trimmed();
  if (!Run(kWriteSetting, [&](Statement& st) { return st.BindAll(kWordIndexSetting, kept); }))
    return m_lastError;
  return Status::Ok();
}

// ---- queries ----

qint64 PersonalStore::GetQueryId(const QString& query, int type, int ut) {
  Statement* st = Prepared(kGetQueryId);
  if (!st) return -1;
  Status s = st->BindAll(QueryKey(query), type, ut);
  Result<bool> row = s.ok() ? st->Next() : Result<bool>(s);
  if (!row.ok()) {
    m_lastError = row.status();
    return -1;
  }
  const qint64 id = *row ? st->Int(0) : -1;
  st->Reset();
  return id;
}

// The failure of a location step only logs and leaves the result true. The result of
// SaveQueryWords is ignored.
bool PersonalStore::SaveQuery(const QueryRecord& query) {
  // One transaction for speed; it is committed whatever the later steps do, so their
  // rows stay exactly as if each had been written on its own.
  Transaction transaction(m_db);
  if (!Run(kInsertQuery, [&](Statement& st) {
        return st.BindAll(query.Query, query.Type, query.UT, QueryKey(query.Query));
      })) {
    return false;
  }
  // The new row's id is read back by key, type and UT, using the same QueryKey form it was stored
  // under.
  const qint64 id = GetQueryId(query.Query, query.Type, query.UT);
  bool saved = true;
  if (id < 0) {
    m_log.LogMessage(QStringLiteral("WARNING: Failed to save query to Personal db."), kOutputLog);
    saved = false;  // rows under a missing id would belong to no query
  } else {
    if (!SaveQueryLocations(id, query.Locations)) {
      m_log.LogMessage(QStringLiteral("WARNING: Failed to save query-locations to Personal db."), kOutputLog);
    }
    SaveQueryWords(id, query);
  }
  if (transaction.status().ok()) {
    if (Status s = transaction.Commit(); !s.ok()) return Fail(s);
  }
  return saved;
}

bool PersonalStore::SaveQueryLocations(qint64 queryId, const std::vector<Location>& locations) {
  for (const Location& location : locations) {
    if (!Run(kInsertLocation, [&](Statement& st) {
          return st.BindAll(queryId, location.Source, location.Field, location.Record);
        })) {
      return false;
    }
  }
  return true;
}

// Words that the index gives no positive id are skipped. Each tblWords row id is looked up again
// so its synonyms can be filed under it.
bool PersonalStore::SaveQueryWords(qint64 queryId, const QueryRecord& query) {
  for (const QueryWord& word : query.Words) {
    const qint64 wordId = m_wordIndex.GetWordId(word.Word);
    if (wordId <= 0) continue;
    if (!Run(kInsertQueryWord, [&](Statement& st) { return st.BindAll(queryId, wordId); })) return false;
    const qint64 rowId = GetQueryWordId(queryId, wordId);
    if (rowId < 0) {
      m_log.LogMessage(QStringLiteral("ERROR: Failed to add words to Personal db."), kOutputLog);
      return false;
    }
    if (!SaveWordSynonyms(rowId, word.Synonyms)) {
      m_log.LogMessage(QStringLiteral("ERROR: Failed to add synonyms to Personal db."), kOutputLog);
      return false;
    }
  }
  return true;
}

bool PersonalStore::SaveWordSynonyms(qint64 queryWordId, const QStringList& synonyms) {
  for (const QString& synonym : synonyms) {
    // A synonym need not occur in any source; its index word is added so the
    // query keeps it.
    const qint64 wordId = m_wordIndex.AddWordGetId(synonym);
    if (wordId <= 0) continue;
    if (!Run(kInsertSynonym, [&](Statement& st) { return st.BindAll(queryWordId, wordId); })) return false;
  }
  return true;
}

// Like GetQueryId: -1 when no row matches or on error, and the lowest matching row id otherwise.
qint64 PersonalStore::GetQueryWordId(qint64 queryId, qint64 wordId) {
  Statement* st = Prepared(kGetQueryWordId);
  if (!st) return -1;
  Status s = st->BindAll(queryId, wordId);
  Result<bool> row = s.ok() ? st->Next() : Result<bool>(s);
  if (!row.ok()) {
    m_lastError = row.status();
    return -1;
  }
  const qint64 id = *row ? st->Int(0) : -1;
  st->Reset();
  return id;
}

// A failure to delete the locations only logs. Once the query row's delete has run, the result is
// true.
bool PersonalStore::DeleteQuery(const QueryRecord& query) {
  const qint64 id = GetQueryId(query.Query, query.Type, query.UT);
  if (id < 0)
    m_log.LogMessage(QStringLiteral("ERROR: Failed to delete user query from Personal db."), kOutputLog);
  if (!Run(kDeleteQuery, [&](Statement& st) { return st.BindAll(id); })) return false;
  if (!DeleteQueryLocations(id)) {
    m_log.LogMessage(QStringLiteral("WARNING: Failed to delete query-locations from Personal db."),
                     kOutputLog);
  }
  return true;
}

bool PersonalStore::DeleteQueryLocations(qint64 queryId) {
  return Run(kDeleteQueryLocations, [&](Statement& st) { return st.BindAll(queryId); });
}

bool PersonalStore::DeleteQueryLocation(const QueryRecord& query, const Location& location) {
  const qint64 id = GetQueryId(query.Query, query.Type, query.UT);
  if (id < 0) return false;
  return Run(kDeleteQueryLocation,
             [&](Statement& st) { return st.BindAll(id, location.Source, location.Field, location.Record); });
}

// Queries are returned in id order, that is, in the order they were saved.
bool PersonalStore::LoadQueries(std::vector<QueryRecord>& queries) {
  queries.clear();
  Statement* st = Prepared(kLoadQueries);
  if (!st) return false;
  st->Reset();
  // The query rows are read whole before their parts are, so no reader is left
  // half-way while another runs.
  std::vector<std::pair<qint64, QueryRecord>> rows;
  Status error;
  const bool read = ReadRows(
      *st,
      [&](const Statement& row) {
        QueryRecord query;
        // Names are matched without regard to letter case, so "query" and "id" find the Query and
        // Id columns.
        query.Query = row.Text(QStringLiteral("query")).value_or(QString());
        query.Type = static_cast<int>(row.Int(QStringLiteral("Type")).value_or(0));
        query.UT = static_cast<int>(row.Int(QStringLiteral("UT")).value_or(0));
        rows.emplace_back(row.Int(QStringLiteral("id")).value_or(-1), std::move(query));
      },
      error);
  if (!read) return Fail(error);
  for (auto& [id, query] : rows) {
    // A query whose locations fail to load, or that has no location rows, is left out of the
    // result. The result of LoadQueryWords is ignored, so a query may come back with no words.
    if (!LoadQueryLocations(id, query)) continue;  // nothing to show for it
    LoadQueryWords(id, query);
    queries.push_back(std::move(query));
  }
  return true;
}

// True when at least one location row exists. Because duplicates keep their first occurrence, one
// location is then always kept.
bool PersonalStore::LoadQueryLocations(qint64 queryId, QueryRecord& query) {
  query.Locations.clear();
  Statement* st = Prepared(kLoadQueryLocations);
  if (!st) return false;
  if (Status s = st->BindAll(queryId); !s.ok()) return Fail(s);
  std::set<PlaceKey> seen;
  Status error;
  bool any = false;
  const bool read = ReadRows(
      *st,
      [&](const Statement& row) {
        any = true;
        Location location;
        location.Source = row.Int(QStringLiteral("Source")).value_or(0);
        location.Record = row.Int(QStringLiteral("Record")).value_or(0);
        location.Field = row.Int(QStringLiteral("Field")).value_or(0);
        if (!IsDuplicateLocation(location, seen)) query.Locations.push_back(location);
      },
      error);
  if (!read) {
    query.Locations.clear();
    return Fail(error);
  }
  return any;
}

// The word rows are gathered first, and synonyms are loaded only once this statement has been
// fully read. The result is false when the query has no word rows.
bool PersonalStore::LoadQueryWords(qint64 queryId, QueryRecord& query) {
  query.Words.clear();
  Statement* st = Prepared(kLoadQueryWords);
  if (!st) return false;
  if (Status s = st->BindAll(queryId); !s.ok()) return Fail(s);
  std::vector<std::pair<qint64, qint64>> rows;  // (row id, word id)
  Status error;
  if (!ReadRows(
          *st,
          [&](const Statement& row) {
            rows.emplace_back(row.Int(QStringLiteral("Id")).value_or(-1),
                              row.Int(QStringLiteral("WordId")).value_or(-1));
          },
          error)) {
    return Fail(error);
  }
  if (rows.empty()) return false;
  for (const auto& [rowId, wordId] : rows) {
    QueryWord word;
    word.Word = m_wordIndex.GetWordById(wordId);
    LoadWordSynonyms(rowId, word.Synonyms);
    query.Words.push_back(std::move(word));
  }
  return true;
}

// The result is false when the word has no synonym rows. Ids are turned into words only after
// every row has been read.
bool PersonalStore::LoadWordSynonyms(qint64 queryWordId, QStringList& synonyms) {
  synonyms.clear();
  Statement* st = Prepared(kLoadWordSynonyms);
  if (!st) return false;
  if (Status s = st->BindAll(queryWordId); !s.ok()) return Fail(s);
  std::vector<qint64> ids;
  Status error;
  if (!ReadRows(
          *st,
          [&](const Statement& row) { ids.push_back(row.Int(QStringLiteral("SynonymId")).value_or(-1)); },
          error)) {
    return Fail(error);
  }
  for (qint64 id : ids) synonyms << m_wordIndex.GetWordById(id);
  return !ids.empty();
}

// ---- restore records ----

bool PersonalStore::AddRestoreRecord(const QString& oldPath, const QString& newPath, const QString& source) {
  return Run(kInsertRestore, [&](Statement& st) { return st.BindAll(oldPath, newPath, source); });
}

bool PersonalStore::HasRestoreRecord(const QString& newPath) {
  Statement* st = Prepared(kHasRestore);
  if (!st) return false;
  Status s = st->BindAll(newPath);
  Result<bool> row = s.ok() ? st->Next() : Result<bool>(s);
  if (!row.ok()) return Fail(row.status());
  // count(*) always gives one row, so `*row` matters only for a statement with no rows.
  const bool has = *row && st->Int(0) > 0;
  st->Reset();
  return has;
}

// The two lists are parallel: index i of oldPaths and of sources come from the same row.
bool PersonalStore::GetRestoreRecords(const QString& newPath, QStringList& oldPaths, QStringList& sources) {
  oldPaths.clear();
  sources.clear();
  Statement* st = Prepared(kGetRestore);
  if (!st) return false;
  if (Status s = st->BindAll(newPath); !s.ok()) return Fail(s);
  Status error;
  if (!ReadRows(
          *st,
          [&](const Statement& row) {
            oldPaths << row.Text(0);
            sources << row.Text(1);
          },
          error)) {
    oldPaths.clear();
    sources.clear();
    return Fail(error);
  }
  return !oldPaths.isEmpty();
}

bool PersonalStore::DeleteRestoreRecords(const QString& newPath) {
  return Run(kDeleteRestores, [&](Statement& st) { return st.BindAll(newPath); });
}

bool PersonalStore::DeleteRestoreRecord(const QString& oldPath, const QString& newPath,
                                        const QString& source) {
  return Run(kDeleteRestore, [&](Statement& st) { return st.BindAll(oldPath, newPath, source); });
}

}  // namespace tavik
