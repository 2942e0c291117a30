// WordIndex.mdb: its schema, its statements (each prepared once, on first use) and
// the in-memory source table. LastUpdated and SourceModified are ISO-8601 text in
// UTC, so they sort and survive any locale. Source ids are never reused
// (AUTOINCREMENT), because saved queries in the personal store keep them.
#include "storage/word_index.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <iterator>
#include <tuple>

#include "common/native_files.h"
#include "common/paths.h"
#include "common/program_files.h"
#include "storage/postgres_schema.h"

namespace tavik {

enum WordIndex::Sql : int {
  kAddWord,
  kGetWordId,
  kGetWordById,
  kGetSource,
  kInsertSource,
  kUpdateSource,
  kDeleteSource,
  kLoadSources,
  kFindLocation,
  kAddLocation,
  kDeleteLocations,
  kWordLocations,
  kRenameFile,
  kRenameTable,
  kStampSource,
  kSourceLocations,
  kDeleteLocation,
  kSqlCount,
};

namespace {

const QString kStoreName = QString::fromLatin1(kWordIndexFileName);

// The statement texts, in the order of WordIndex::Sql; null where the text
// depends on the engine's dialect (StatementText builds it).
const char* const kStatements[] = {
    nullptr,  // kAddWord
    "SELECT Id FROM tblWords WHERE WordKey = ?;",
    "SELECT Word FROM tblWords WHERE Id = ?;",
    "SELECT Id, Source, TableName, LastUpdated, SourceModified, SourceSize FROM tblSources "
    "WHERE Source = ? AND TableName = ?;",
    "INSERT INTO tblSources (Source, TableName, LastUpdated, SourceModified, SourceSize) VALUES (?, ?, ?, ?, "
    "?);",
    "UPDATE tblSources SET LastUpdated = ? WHERE Source = ? AND TableName = ?;",
    "DELETE FROM tblSources WHERE Source = ? AND TableName = ?;",
    "SELECT Id, Source, TableName, LastUpdated, SourceModified, SourceSize FROM tblSources ORDER BY Id;",
    "SELECT Id FROM tblWordLocation WHERE WordId = ? AND SourceId = ? AND FieldId = ? AND RecordId = ?;",
    nullptr,  // kAddLocation
    "DELETE FROM tblWordLocation WHERE SourceId = ?;",
    // The order is the location index's own, so it costs no sorting.
    "SELECT SourceId, FieldId, RecordId FROM tblWordLocation WHERE WordId = ? ORDER BY SourceId, FieldId, "
    "RecordId;",
    "UPDATE tblSources SET Source = ? WHERE Source = ? AND TableName = ?;",
    "UPDATE tblSources SET Source = ? WHERE Source = ?;",
    "UPDATE tblSources SET LastUpdated = ?, SourceModified = ?, SourceSize = ? WHERE Source = ? AND "
    "TableName "
    "= ?;",
    "SELECT Id, WordId, FieldId, RecordId FROM tblWordLocation WHERE SourceId = ?;",
    "DELETE FROM tblWordLocation WHERE SourceId = ? AND Id = ?;",
};

const QString kWordsTable = QStringLiteral("tblWords");
const QString kLocationsTable = QStringLiteral("tblWordLocation");
const QStringList kLocationColumns = {QStringLiteral("WordId"), QStringLiteral("SourceId"),
                                      QStringLiteral("FieldId"), QStringLiteral("RecordId")};

// The unique indexes on the folded word and on the whole location make a second
// insert a no-op, in place of a lookup before every insert.
}  // namespace

QString WordIndex::StatementText(Sql which, SqlDialect dialect) {
  switch (which) {
    case kAddWord:
      return InsertOrIgnoreSql(dialect, kWordsTable, {QStringLiteral("Word"), QStringLiteral("WordKey")});
    case kAddLocation:
      return InsertOrIgnoreSql(dialect, kLocationsTable, kLocationColumns);
    default:
      return QString::fromLatin1(kStatements[which]);
  }
}

namespace {

struct TableSchema {
  const char* name;
  const char* sql;  // the table, then its indexes
};

// Ids are INTEGER PRIMARY KEY: the engine's unique index on Id. WordIndex is unique
// on the folded spelling, so House and house are one word. The location index covers
// the word's read (WordId first) and makes a location unique; SourceIdIndex serves
// the deletion of a source's rows. Single-column indexes on WordId, FieldId and
// RecordId would only slow writes: no statement filters on them alone.
const TableSchema kTables[] = {
    {"tblSources",
     "CREATE TABLE tblSources (Id INTEGER PRIMARY KEY AUTOINCREMENT, Source TEXT, TableName TEXT, "
     "LastUpdated TEXT, SourceModified TEXT, SourceSize INTEGER);"
     "CREATE INDEX SourceIndex ON tblSources (Source, TableName);"},
    {"tblWordLocation",
     "CREATE TABLE tblWordLocation (Id INTEGER PRIMARY KEY, WordId INTEGER NOT NULL, SourceId INTEGER NOT "
     "NULL, "
     "FieldId INTEGER NOT NULL, RecordId INTEGER NOT NULL);"
     "CREATE UNIQUE INDEX WordLocationIndex ON tblWordLocation (WordId, SourceId, FieldId, RecordId);"
     "CREATE INDEX SourceIdIndex ON tblWordLocation (SourceId);"},
    {"tblWords",
     "CREATE TABLE tblWords (Id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "Word TEXT NOT NULL CHECK (length(Word) <= 50), WordKey TEXT NOT NULL);"
     "CREATE UNIQUE INDEX WordIndex ON tblWords (WordKey);"},
};

Status NotOpen() { return Status::Error(ErrorKind::Invalid, QStringLiteral("the word index is not open")); }

QString StoredDate(const QDateTime& when) { return when.toUTC().toString(Qt::ISODate); }

QDateTime DateFromStore(const QString& text) {
  const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
  return when.isValid() ? when.toLocalTime() : QDateTime();
}

QDateTime NowToTheSecond() {
  QDateTime now = QDateTime::currentDateTime();
  return now.addMSecs(-now.time().msec());
}

const QDateTime kZeroDate(QDate(1899, 12, 30), QTime(0, 0));

// A row of the source statements: Id, Source, TableName, LastUpdated,
// SourceModified, SourceSize. A LastUpdated that cannot be read counts as the zero
// date, so the source is indexed again rather than taken for missing.
SourceRecord SourceFromRow(const Statement& st) {
  SourceRecord record{st.Int(0), st.Text(1), st.Text(2), DateFromStore(st.Text(3))};
  if (!record.lastUpdated.isValid()) record.lastUpdated = kZeroDate;
  record.modified = DateFromStore(st.Text(4));
  record.size = st.IsNull(5) ? -1 : st.Int(5);
  return record;
}

// A store made before the sources' own times and sizes were kept gets their
// columns; its rows then answer by the time they were indexed until each is seen
// again.
Status AddStampColumns(Database& db) {
  Result<bool> has = db.HasColumn(QStringLiteral("tblSources"), QStringLiteral("SourceModified"));
  if (!has.ok()) return has.status();
  if (*has) return Status::Ok();
  return db.Execute(
      QStringLiteral("ALTER TABLE tblSources ADD COLUMN SourceModified TEXT;"
                     "ALTER TABLE tblSources ADD COLUMN SourceSize INTEGER;"));
}

}  // namespace

WordIndex::WordIndex(LogSink& log, QString password, const SqlEngine& engine, QString location)
    : m_log(log), m_password(std::move(password)), m_engine(&engine), m_location(std::move(location)) {}

void WordIndex::Relocate(const SqlEngine& engine, QString password, QString location) {
  CloseWordIndexDb();
  m_engine = &engine;
  m_password = std::move(password);
  m_location = std::move(location);
}

WordIndex::~WordIndex() { CloseWordIndexDb(); }

bool WordIndex::Fail(const Status& status) {
  m_lastError = status;
  // A lost server ends every use of the index until it is opened again: said
  // once here, and IsOpen then stops index creation and searches.
  if (status.kind() == ErrorKind::Disconnected && !m_lost) {
    m_lost = true;
    m_log.LogMessage(QStringLiteral("ERROR: ") + status.message(), kOutputLog);
  }
  if (m_readOnly.isEmpty() && OnServer() && status.message().contains(QLatin1String("[42501]")))
    m_readOnly = QStringLiteral("the server refused a write to the word index on %1: %2")
                     .arg(m_db.Path(), status.message());
  return false;
}

qint64 WordIndex::FailId(const Status& status) {
  Fail(status);
  return -1;
}

Statement* WordIndex::Prepared(Sql which) {
  static_assert(std::size(kStatements) == kSqlCount);
  static_assert(std::tuple_size_v<decltype(m_statements)> >= kSqlCount);
  Statement*& slot = m_statements[which];
  if (!slot) {
    if (!m_db.IsOpen()) {
      Fail(NotOpen());
      return nullptr;
    }
    // Only a new source needs its id back; the others are plain statements.
    const QString idColumn = which == kInsertSource ? QStringLiteral("Id") : QString();
    Result<Statement*> cached = m_db.Cached(StatementText(which, m_db.Dialect()), idColumn);
    if (!cached.ok()) {
      Fail(cached.status());
      return nullptr;
    }
    slot = *cached;
  }
  return slot;
}

bool WordIndex::CreateWordIndexDb(const QString& path) {
  // An empty file holds nothing to lose: it is what an interrupted creation of an
  // older version left, and is made again.
  if (m_engine->HasStore(path)) return true;
  const Status made = CreateStoreFile(*m_engine, path, m_password, [this](Database& db) {
    Status failed;
    // A server's tables have types of their own and may be made by two first
    // writers at once (see postgres_schema.h).
    const bool server = db.Dialect() == SqlDialect::PostgreSQL;
    for (size_t i = 0; i < std::size(kTables); ++i) {
      const TableSchema& table = kTables[i];
      m_log.LogMessage(QStringLiteral("Creating Table %1...").arg(QLatin1String(table.name)), kOutputLog);
      Transaction transaction(db);
      Status status = transaction.status();
      if (status.ok())
        status = db.Execute(QString::fromLatin1(server ? kServerWordIndexTables[i].sql : table.sql));
      if (status.ok()) status = transaction.Commit();
      if (!status.ok()) {
        failed = status;
        continue;
      }
      m_log.LogMessage(QStringLiteral("Completed."), kOutputLog);
    }
    return failed;
  });
  return made.ok() || Fail(made);
}

bool WordIndex::OpenWordIndexDb(const QString& setupDir) {
  CloseWordIndexDb();
  const QString path = m_location.isEmpty() ? setupDir + kStoreName : m_location;
  // A server whose tables could not be made has nothing to open.
  if (!CreateWordIndexDb(path) && !m_location.isEmpty()) return false;
  if (Status s = m_db.Open(*m_engine, path, m_password, OpenMode::ReadWrite); !s.ok()) return Fail(s);
  if (OnServer()) {
    if (Status s = m_words.Open(*m_engine, path, m_password, OpenMode::ReadWrite); !s.ok()) {
      m_db.Close();
      return Fail(s);
    }
    // Each new word commits on its own: waiting for the disk each time would
    // cost more than all the rest of index creation.
    if (Status s = m_words.TuneForManyWrites(); !s.ok()) Fail(s);
    Result<bool> writable = MayWriteServerIndex(m_db);
    if (!writable)
      Fail(writable.status());
    else if (!*writable)
      m_readOnly = QStringLiteral(
                       "this role may only read the word index on %1: indexing needs the rights "
                       "to insert, update and delete in tblWords, tblSources and tblWordLocation")
                       .arg(m_db.Path());
  }
  // The indexer commits once per source.
  if (Status s = m_db.TuneForManyWrites(); !s.ok()) Fail(s);
  if (Status s = AddStampColumns(m_db); !s.ok()) Fail(s);
  ReadSources();
  return true;
}

int WordIndex::IndexWordsVersion() {
  Result<int> version = m_db.SchemaVersion();
  return version.ok() ? *version : static_cast<int>(FailId(version.status()));
}

bool WordIndex::SetIndexWordsVersion(int version, const QDateTime& sourcesUpdated) {
  EndView();
  Transaction transaction(m_db);
  Status s = transaction.status();
  if (s.ok()) {
    Result<Statement> st = m_db.Prepare(QStringLiteral("UPDATE tblSources SET LastUpdated = ?;"));
    s = st.ok() ? st->BindAll(StoredDate(sourcesUpdated)) : st.status();
    if (s.ok()) s = st->Run();
  }
  if (s.ok()) s = m_db.SetSchemaVersion(version);
  if (s.ok()) s = transaction.Commit();
  if (!s.ok()) return Fail(s);
  ReadSources();
  return true;
}

bool WordIndex::CloseWordIndexDb() {
  m_readOnly.clear();
  m_viewDepth = 0;
  m_viewOpen = false;
  m_lost = false;
  m_words.Close();
  m_statements.fill(nullptr);
  m_bulkSql.clear();
  m_sourcesPrint.clear();
  m_held.reset();
  m_firstPages.clear();
  m_db.Close();
  return true;
}

bool WordIndex::Begin() {
  EndView();
  const Status s = m_db.Begin();
  return s.ok() || Fail(s);
}

bool WordIndex::Commit() {
  m_held.reset();
  const Status s = m_db.Commit();
  return s.ok() || Fail(s);
}

bool WordIndex::Rollback() {
  m_held.reset();
  const Status s = m_db.Rollback();
  return s.ok() || Fail(s);
}

// ---- words ----

Statement* WordIndex::AddWordStatement() {
  if (!OnServer()) return Prepared(kAddWord);
  Result<Statement*> st = m_words.Cached(QString::fromLatin1(kServerAddWordSql), QStringLiteral("Id"));
  if (!st) {
    Fail(st.status());
    return nullptr;
  }
  return *st;
}

bool WordIndex::AddWord(const QString& word) {
  Statement* st = AddWordStatement();
  if (!st) return false;
  Status s = st->BindAll(word, FoldKey(word));
  if (s.ok()) s = st->Run();
  if (!s.ok()) return Fail(s);
  return (OnServer() ? m_words : m_db).Changes() == 1;
}

qint64 WordIndex::GetWordId(const QString& word) { return GetWordIdByKey(FoldKey(word)); }

Result<qint64> WordIndex::FindWordId(const QString& word) {
  if (m_viewOpen) {
    // A search reads the word's rows next: their first page comes along.
    std::vector<Location> page;
    Result<qint64> id = FindServerWordAndFirstPage(m_db, FoldKey(word), page);
    if (!id) {
      Fail(id.status());
      return id.status();
    }
    if (*id >= 0) m_firstPages.insert(*id, std::move(page));
    return id;
  }
  Statement* st = Prepared(kGetWordId);
  if (!st) return m_lastError;
  if (Status s = st->BindAll(FoldKey(word)); !s.ok()) {
    Fail(s);
    return s;
  }
  Result<bool> row = st->Next();
  if (!row.ok()) {
    Fail(row.status());
    st->Reset();
    return row.status();
  }
  const qint64 id = *row ? st->Int(0) : -1;
  st->Reset();
  return id;
}

qint64 WordIndex::GetWordIdByKey(const QString& key) {
  Statement* st = Prepared(kGetWordId);
  if (!st) return -1;
  if (Status s = st->BindAll(key); !s.ok()) return FailId(s);
  Result<bool> row = st->Next();
  if (!row.ok()) return FailId(row.status());
  const qint64 id = *row ? st->Int(0) : -1;
  st->Reset();
  return id;
}

qint64 WordIndex::AddWordGetId(const QString& word) {
  const QString key = FoldKey(word);
  Statement* st = AddWordStatement();
  if (!st) return -1;
  Status s = st->BindAll(word, key);
  if (s.ok()) s = st->Run();
  if (!s.ok()) return FailId(s);
  const Database& added = OnServer() ? m_words : m_db;
  return added.Changes() == 1 ? added.LastInsertId() : GetWordIdByKey(key);
}

std::vector<qint64> WordIndex::AddWordsGetIds(const QStringList& words) {
  std::vector<qint64> ids(static_cast<size_t>(words.size()), -1);
  if (!OnServer()) {
    for (qsizetype i = 0; i < words.size(); ++i) ids[static_cast<size_t>(i)] = AddWordGetId(words[i]);
    return ids;
  }
  constexpr qsizetype kChunk = 1000;
  for (qsizetype start = 0; start < words.size(); start += kChunk) {
    const QStringList chunk = words.mid(start, kChunk);
    QStringList keys;
    for (const QString& w : chunk) keys << FoldKey(w);
    const QString keyArray = ServerTextArray(keys);
    Result<Statement*> insert = m_words.Cached(QString::fromLatin1(kServerAddWordsSql));
    Status s = insert ? (*insert)->BindAll(ServerTextArray(chunk), keyArray) : insert.status();
    if (s.ok()) s = (*insert)->Run();
    Result<Statement*> find = m_db.Cached(QString::fromLatin1(kServerFindWordsSql));
    if (s.ok()) s = find ? (*find)->BindAll(keyArray) : find.status();
    if (!s.ok()) {
      Fail(s);
      return ids;
    }
    QHash<QString, qint64> found;
    for (;;) {
      Result<bool> row = (*find)->Next();
      if (!row) {
        Fail(row.status());
        return ids;
      }
      if (!*row) break;
      found.insert((*find)->Text(1), (*find)->Int(0));
    }
    (*find)->Reset();
    for (qsizetype i = 0; i < chunk.size(); ++i)
      ids[static_cast<size_t>(start + i)] = found.value(keys[i], -1);
  }
  return ids;
}

QString WordIndex::GetWordById(qint64 id) {
  const QString failed = QStringLiteral("-1");
  Statement* st = Prepared(kGetWordById);
  if (!st) return failed;
  if (Status s = st->BindAll(id); !s.ok()) {
    Fail(s);
    return failed;
  }
  Result<bool> row = st->Next();
  if (!row.ok()) {
    Fail(row.status());
    return failed;
  }
  const QString word = *row ? st->Text(0) : failed;
  st->Reset();
  return word;
}

// ---- sources ----

Result<std::optional<SourceRecord>> WordIndex::LookupSource(const QString& source, const QString& tableName) {
  Statement* st = Prepared(kGetSource);
  if (!st) return m_lastError;
  if (Status s = st->BindAll(Stored(source), tableName); !s.ok()) return s;
  Result<bool> row = st->Next();
  if (!row.ok()) return row.status();
  std::optional<SourceRecord> record;
  if (*row) {
    record = SourceFromRow(*st);
    Localize(*record);
  }
  st->Reset();
  return record;
}

qint64 WordIndex::GetSourceId(const QString& source, const QString& tableName) {
  if (Holds(source, tableName)) return m_held->id;
  const auto record = LookupSource(source, tableName);
  if (!record.ok()) return FailId(record.status());
  return *record ? (*record)->id : -1;
}

QDateTime WordIndex::GetSourceLastUpdated(const QString& source, const QString& tableName) {
  const auto record = LookupSource(source, tableName);
  if (!record.ok()) Fail(record.status());
  return record.ok() && *record ? (*record)->lastUpdated : QDateTime();
}

bool WordIndex::InsertSource(const QString& source, const QString& tableName, const QDateTime& modified,
                             qint64 size) {
  Statement* st = Prepared(kInsertSource);
  if (!st) return false;
  const QDateTime now = NowToTheSecond();
  Status s = st->BindAll(Stored(source), tableName, StoredDate(now),
                         modified.isValid() ? StoredDate(modified) : QString(), size);
  if (s.ok()) s = st->Run();
  if (!s.ok()) return Fail(s);
  if (m_sourcesStale) return ReadSources(), true;
  // Same result as a reload: the new row has the highest Id, so it goes last.
  SourceRecord record{m_db.LastInsertId(), source, tableName, now};
  record.modified = modified.isValid() ? modified.toLocalTime() : QDateTime();
  record.size = size;
  m_sourcesPrint.clear();
  m_sources.push_back(std::move(record));
  m_sourceIndex.insert(m_sources.back().id, static_cast<int>(m_sources.size()) - 1);
  return true;
}

bool WordIndex::StampSource(const QString& source, const QString& tableName, const QDateTime& when,
                            const QDateTime& modified, qint64 size) {
  Statement* st = Prepared(kStampSource);
  if (!st) return false;
  Status s = st->BindAll(StoredDate(when), StoredDate(modified), size, Stored(source), tableName);
  if (s.ok()) s = st->Run();
  if (!s.ok()) return Fail(s);
  if (m_db.Changes() == 0) return false;
  if (m_sourcesStale) return ReadSources(), true;
  m_sourcesPrint.clear();
  for (SourceRecord& record : m_sources) {
    if (record.source != source || record.tableName != tableName) continue;
    record.lastUpdated = when.toLocalTime();
    record.modified = modified.toLocalTime();
    record.size = size;
  }
  return true;
}

bool WordIndex::TouchSource(const QString& source, const QString& tableName, const QDateTime& when) {
  Statement* st = Prepared(kUpdateSource);
  if (!st) return false;
  Status s = st->BindAll(StoredDate(when), Stored(source), tableName);
  if (s.ok()) s = st->Run();
  if (!s.ok()) return Fail(s);
  if (m_db.Changes() == 0) return false;
  if (m_sourcesStale) return ReadSources(), true;
  m_sourcesPrint.clear();
  for (SourceRecord& record : m_sources) {
    if (record.source == source && record.tableName == tableName) record.lastUpdated = when.toLocalTime();
  }
  return true;
}

bool SourceNeedsIndexing(const SourceRecord& stored, const QDateTime& modified, qint64 size) {
  if (!modified.isValid()) return false;
  if (!stored.lastUpdated.isValid() || stored.lastUpdated.secsTo(kZeroDate) >= 0) return true;
  if (!stored.modified.isValid()) return stored.lastUpdated.secsTo(modified) > 0;
  if (stored.modified.secsTo(modified) != 0) return true;
  return size >= 0 && stored.size >= 0 && size != stored.size;
}

bool WordIndex::AddOrUpdateSource(const QString& source, const QString& tableName, const QDateTime& modified,
                                  bool& changed, qint64 size, bool* inserted) {
  EndView();
  changed = true;
  if (inserted) *inserted = false;
  if (OnServer()) {
    // The second call for a source being indexed only asks that its row exist.
    if (!modified.isValid() && Holds(source, tableName)) {
      changed = false;
      return true;
    }
    // Another writer indexing this source now leaves it complete; this one
    // passes it by rather than wait for that writer's batch.
    Result<bool> mine = TryLockSource(m_db, source, tableName);
    if (!mine) return Fail(mine.status());
    if (!*mine) {
      changed = false;
      return true;
    }
  }
  const auto record = LookupSource(source, tableName);
  if (!record.ok()) return Fail(record.status());
  if (!*record) {
    if (!InsertSource(source, tableName, modified, size)) return false;
    if (inserted) *inserted = true;
    return Hold(source, tableName, m_db.LastInsertId(), true);
  }
  // A row another writer made since Sources was loaded: its rows must not be
  // taken for those of a source that is gone.
  RememberSource(**record);
  if (SourceNeedsIndexing(**record, modified, size))
    return StampSource(source, tableName, NowToTheSecond(), modified, size) &&
           Hold(source, tableName, (*record)->id, false);
  changed = false;
  // A row from before the sources' own times were kept learns them now, so that
  // from here on any change of time or size is seen.
  if (modified.isValid() && !(*record)->modified.isValid())
    return StampSource(source, tableName, (*record)->lastUpdated, modified, size);
  return true;
}

bool WordIndex::Hold(const QString& source, const QString& tableName, qint64 id, bool inserted) {
  if (OnServer() && m_db.TransactionDepth() > 0) m_held = HeldSource{source, tableName, id, inserted};
  return true;
}

bool WordIndex::Holds(const QString& source, const QString& tableName) const {
  return m_held && m_held->source == source && m_held->tableName == tableName;
}

void WordIndex::RememberSource(const SourceRecord& record) {
  if (m_sourcesStale || GetSourceIndex(record.id) >= 0) return;
  m_sourcesPrint.clear();
  m_sources.push_back(record);
  m_sourceIndex.insert(record.id, static_cast<int>(m_sources.size()) - 1);
}

bool WordIndex::SetSourceLastUpdated(const QString& source, const QString& tableName, const QDateTime& when) {
  EndView();
  return TouchSource(source, tableName, when);
}

bool WordIndex::DeleteSource(const QString& source, const QString& tableName) {
  EndView();
  m_held.reset();
  Statement* st = Prepared(kDeleteSource);
  if (!st) return false;
  Status s = st->BindAll(Stored(source), tableName);
  if (s.ok()) s = st->Run();
  if (!s.ok()) return Fail(s);
  m_sourcesStale = true;
  return true;
}

bool WordIndex::RenameSource(const QString& newSource, const QString& oldSource, const QString& tableName) {
  EndView();
  m_held.reset();
  const bool file = tableName == kFileTableName;
  Statement* st = Prepared(file ? kRenameFile : kRenameTable);
  if (!st) return false;
  const QString from = Stored(oldSource), to = Stored(newSource);
  Status s = file ? st->BindAll(to, from, tableName) : st->BindAll(to, from);
  if (s.ok()) s = st->Run();
  if (!s.ok()) return Fail(s);
  m_sourcesStale = true;
  return true;
}

bool WordIndex::DeleteSourceLocations(const QString& source, const QString& tableName) {
  EndView();
  // A source this transaction added has no locations yet.
  if (Holds(source, tableName) && m_held->inserted) return true;
  const qint64 id = GetSourceId(source, tableName);
  if (id <= 0) {
    m_log.LogMessage(QString::fromLatin1(kNoSourceIdWarning), kOutputLog);
    return false;
  }
  Statement* st = Prepared(kDeleteLocations);
  Status s = st ? st->BindAll(id) : m_lastError;
  if (s.ok()) s = st->Run();
  if (!s.ok()) {
    Fail(s);
    m_log.LogMessage(QStringLiteral("ERROR: Failed to delete source word list elements from db."),
                     kOutputLog);
    return false;
  }
  return true;
}

// ---- locations ----

bool WordIndex::AddWordLocation(qint64 wordId, qint64 sourceId, qint64 fieldId, qint64 recordId) {
  EndView();
  Statement* st = Prepared(kAddLocation);
  if (!st) return false;
  Status s = st->BindAll(wordId, sourceId, fieldId, recordId);
  if (s.ok()) s = st->Run();
  return s.ok() || Fail(s);
}

bool WordIndex::AddWordLocations(const std::vector<LocationRow>& rows) {
  EndView();
  if (OnServer()) {
    if (m_held) m_held->inserted = false;
    const Status s = AddServerLocations(m_db, rows);
    return s.ok() || Fail(s);
  }
  // One statement per row costs most of an index creation; many rows per
  // statement cut that by about a quarter.
  constexpr int kColumns = 4;
  if (!m_db.IsOpen()) return Fail(NotOpen());
  const size_t kRowsPerStatement = static_cast<size_t>(RowsPerStatement(m_db.MaxParameters(), kColumns, 64));
  size_t at = 0;
  if (rows.size() >= kRowsPerStatement && kRowsPerStatement > 1) {
    if (m_bulkSql.isEmpty())
      m_bulkSql = InsertOrIgnoreSql(m_db.Dialect(), kLocationsTable, kLocationColumns,
                                    static_cast<int>(kRowsPerStatement));
    Result<Statement*> bulk = m_db.Cached(m_bulkSql);
    if (!bulk) return Fail(bulk.status());
    Statement& st = **bulk;
    for (; at + kRowsPerStatement <= rows.size(); at += kRowsPerStatement) {
      st.Reset();
      Status s;
      for (size_t r = 0; r < kRowsPerStatement && s.ok(); ++r)
        for (int c = 0; c < kColumns && s.ok(); ++c) s = st.Bind(int(r * kColumns + c + 1), rows[at + r][c]);
      if (s.ok()) s = st.Run();
      if (!s.ok()) return Fail(s);
    }
  }
  for (; at < rows.size(); ++at)
    if (!AddWordLocation(rows[at][0], rows[at][1], rows[at][2], rows[at][3])) return false;
  return true;
}

bool WordIndex::RetainSourceLocations(qint64 sourceId, std::vector<LocationRow>& rows) {
  EndView();
  struct Stored {
    qint64 word, field, record, id;
  };
  std::vector<Stored> stored;
  Statement* read = Prepared(kSourceLocations);
  if (!read) return false;
  if (Status s = read->BindAll(sourceId); !s.ok()) return Fail(s);
  for (;;) {
    Result<bool> row = read->Next();
    if (!row.ok()) {
      read->Reset();
      return Fail(row.status());
    }
    if (!*row) break;
    stored.push_back({read->Int(1), read->Int(2), read->Int(3), read->Int(0)});
  }
  read->Reset();
  if (stored.empty()) return true;
  std::sort(stored.begin(), stored.end(), [](const Stored& a, const Stored& b) {
    return std::tie(a.word, a.field, a.record) < std::tie(b.word, b.field, b.record);
  });
  // One pass over both, in (word, field, record) order: a stored row not among the
  // new ones goes, a new row stored already is not written again.
  std::vector<qint64> vanished;
  std::vector<LocationRow> fresh;
  size_t n = 0;
  for (const Stored& old : stored) {
    const auto key = std::tie(old.word, old.field, old.record);
    while (n < rows.size() && std::tie(rows[n][0], rows[n][2], rows[n][3]) < key) fresh.push_back(rows[n++]);
    if (n < rows.size() && std::tie(rows[n][0], rows[n][2], rows[n][3]) == key) {
      while (n < rows.size() && std::tie(rows[n][0], rows[n][2], rows[n][3]) == key) ++n;
    } else {
      vanished.push_back(old.id);
    }
  }
  // Deleting row by row pays while most rows stay; when most go, one statement
  // over the source's own rows and writing them all again costs less.
  if (vanished.size() > stored.size() / 2) {
    Statement* all = Prepared(kDeleteLocations);
    Status s = all ? all->BindAll(sourceId) : m_lastError;
    if (s.ok()) s = all->Run();
    return s.ok() || Fail(s);
  }
  fresh.insert(fresh.end(), rows.begin() + static_cast<std::ptrdiff_t>(n), rows.end());
  // Many ids a statement, as a server answers each statement with a round trip.
  // The source narrows the search: the server keeps no index on Id alone.
  const size_t perStatement = static_cast<size_t>(RowsPerStatement(m_db.MaxParameters() - 1, 1, 64));
  size_t at = 0;
  if (vanished.size() >= perStatement && perStatement > 1) {
    QString sql = QStringLiteral("DELETE FROM tblWordLocation WHERE SourceId = ? AND Id IN (?");
    sql += QStringLiteral(", ?").repeated(static_cast<qsizetype>(perStatement) - 1) + QStringLiteral(");");
    Result<Statement*> many = m_db.Cached(sql);
    if (!many) return Fail(many.status());
    for (; at + perStatement <= vanished.size(); at += perStatement) {
      (*many)->Reset();
      Status s = (*many)->Bind(1, sourceId);
      for (size_t i = 0; i < perStatement && s.ok(); ++i) s = (*many)->Bind(int(i + 2), vanished[at + i]);
      if (s.ok()) s = (*many)->Run();
      if (!s.ok()) return Fail(s);
    }
  }
  Statement* one = at < vanished.size() ? Prepared(kDeleteLocation) : nullptr;
  for (; at < vanished.size(); ++at) {
    Status s = one ? one->BindAll(sourceId, vanished[at]) : m_lastError;
    if (s.ok()) s = one->Run();
    if (!s.ok()) return Fail(s);
  }
  rows = std::move(fresh);
  return true;
}

qint64 WordIndex::FindWordLocation(qint64 wordId, qint64 sourceId, qint64 fieldId, qint64 recordId) {
  Statement* st = Prepared(kFindLocation);
  if (!st) return -1;
  if (Status s = st->BindAll(wordId, sourceId, fieldId, recordId); !s.ok()) return FailId(s);
  Result<bool> row = st->Next();
  if (!row.ok()) return FailId(row.status());
  const qint64 id = *row ? st->Int(0) : -1;
  st->Reset();
  return id;
}

std::vector<Location> WordIndex::GetWordLocations(qint64 wordId) {
  Result<std::vector<Location>> locations = ReadWordLocations(wordId);
  return locations ? std::move(*locations) : std::vector<Location>();
}

Result<std::vector<Location>> WordIndex::ReadWordLocations(qint64 wordId) {
  std::vector<Location> locations;
  Statement* st = Prepared(kWordLocations);
  if (!st) return m_lastError;
  if (Status s = st->BindAll(wordId); !s.ok()) {
    Fail(s);
    return s;
  }
  for (;;) {
    Result<bool> row = st->Next();
    if (!row.ok()) {
      Fail(row.status());
      st->Reset();
      return row.status();
    }
    if (!*row) break;
    locations.push_back(Location{QString(), st->Int(0), st->Int(1), st->Int(2)});
  }
  st->Reset();
  return locations;
}

WordIndex::LocationCursor WordIndex::OpenWordLocations(qint64 wordId) {
  // A statement of its own, so several cursors (one per query word) step at once.
  LocationCursor cursor;
  cursor.m_index = this;
  if (OnServer()) {
    // Pages in place of one result of every row: a search that stops at its
    // maximum moves only what it reads.
    cursor.m_wordId = wordId;
    cursor.m_paged = true;
    cursor.m_done = false;
    if (const auto page = m_firstPages.constFind(wordId); m_viewOpen && page != m_firstPages.constEnd()) {
      cursor.m_page = *page;
      cursor.m_pageSize = kServerFirstLocationPage;
    }
    return cursor;
  }
  Result<Statement> st = m_db.IsOpen() ? m_db.Prepare(StatementText(kWordLocations, m_db.Dialect()))
                                       : Result<Statement>(NotOpen());
  Status s = st.ok() ? st->BindAll(wordId) : st.status();
  if (!s.ok()) {
    Fail(s);
    cursor.m_failed = true;
    return cursor;
  }
  cursor.m_statement = std::move(*st);
  cursor.m_done = false;
  return cursor;
}

bool WordIndex::LocationCursor::Next(Location& out) {
  if (m_done) return false;
  if (m_paged) return NextOfPage(out);
  Result<bool> row = m_statement.Next();
  if (!row.ok() || !*row) {
    m_done = true;
    if (!row.ok()) {
      m_failed = true;
      m_index->Fail(row.status());
    }
    return false;
  }
  out.Source = m_statement.Int(0);
  out.Field = m_statement.Int(1);
  out.Record = m_statement.Int(2);
  return true;
}

bool WordIndex::LocationCursor::NextOfPage(Location& out) {
  if (m_at == m_page.size()) {
    // Pages grow, so a long read takes few round trips and a short one moves
    // few rows.
    constexpr int kLargestPage = 65536;
    const bool first = m_pageSize == 0;
    if (!first && m_page.size() < static_cast<size_t>(m_pageSize)) {
      m_done = true;
      return false;
    }
    const Location last = first ? Location{} : m_page.back();
    m_pageSize = first ? kServerFirstLocationPage : std::min(m_pageSize * 4, kLargestPage);
    m_at = 0;
    // A store closed meanwhile just ends the rows.
    const Status s =
        m_index->m_db.IsOpen()
            ? ReadServerLocationPage(m_index->m_db, m_wordId, first ? nullptr : &last, m_pageSize, m_page)
            : Status::Ok();
    if (!s.ok() || m_page.empty() || !m_index->m_db.IsOpen()) {
      m_page.clear();
      m_done = true;
      if (!s.ok()) {
        m_failed = true;
        m_index->Fail(s);
      }
      return false;
    }
  }
  const Location& next = m_page[m_at++];
  out.Source = next.Source;
  out.Field = next.Field;
  out.Record = next.Record;
  return true;
}

// ---- the in-memory source table ----

bool WordIndex::ReadSources() {
  m_sources.clear();
  m_sourceIndex.clear();
  m_storedNames.clear();
  m_sourcesStale = false;
  m_sourcesPrint.clear();
  if (m_shared) m_shared->Refresh();
  if (OnServer()) {
    // Taken before the rows: a change in between only costs one more reload.
    Result<QString> print = ServerSourcesFingerprint(m_db);
    if (print) m_sourcesPrint = *print;
  }
  Statement* st = Prepared(kLoadSources);
  if (!st) return false;
  st->Reset();
  for (;;) {
    Result<bool> row = st->Next();
    if (!row.ok()) {
      m_sources.clear();
      m_storedNames.clear();
      m_sourcesPrint.clear();
      return Fail(row.status());
    }
    if (!*row) break;
    m_sources.push_back(SourceFromRow(*st));
    if (m_shared) m_storedNames.push_back(m_sources.back().source);
    Localize(m_sources.back());
  }
  st->Reset();
  IndexSources();
  return true;
}

QString WordIndex::Stored(const QString& source) const {
  return m_shared ? m_shared->StoredName(source) : source;
}

void WordIndex::Localize(SourceRecord& record) const {
  if (!m_shared) return;
  if (std::optional<QString> local = m_shared->LocalPath(record.source))
    record.source = *local;
  else
    record.here = false;
}

void WordIndex::IndexSources() {
  m_sourceIndex.clear();
  m_sourceIndex.reserve(static_cast<qsizetype>(m_sources.size()));
  for (int i = static_cast<int>(m_sources.size()) - 1; i >= 0; --i) m_sourceIndex.insert(m_sources[i].id, i);
}

int WordIndex::GetSourceIndex(qint64 id) const { return m_sourceIndex.value(id, -1); }

QString WordIndex::GetSourcePath(qint64 id) const {
  const int index = GetSourceIndex(id);
  return index < 0 ? QString() : m_sources[index].source;
}

bool WordIndex::FindSourceRecord(qint64 id, SourceRecord& record) const {
  record.id = -1;
  record.source.clear();
  record.tableName.clear();
  const int index = GetSourceIndex(id);
  if (index < 0) return false;
  record = m_sources[index];
  return true;
}

bool WordIndex::SourceExists(const QString& path) const {
  return !m_probe || m_probe(path) != PathState::Absent;
}

int WordIndex::PruneSources(const QString& under) {
  EndView();
  const std::vector<SourceRecord> sources = m_sources;
  int removed = 0;
  for (const SourceRecord& record : sources) {
    // Only what this workstation can decide about: another host's files and
    // shares not mounted here may well exist.
    if (!record.here) continue;
    if (!under.isEmpty() && !record.source.startsWith(under)) continue;
    if (SourceExists(record.source)) continue;
    // A source and its locations go together or not at all.
    Transaction transaction(m_db);
    if (!transaction.status().ok()) {
      Fail(transaction.status());
      break;
    }
    if (!DeleteSourceLocations(record.source, record.tableName)) break;
    if (!DeleteSource(record.source, record.tableName)) break;
    if (Status s = transaction.Commit(); !s.ok()) {
      Fail(s);
      break;
    }
    ++removed;
  }
  if (removed > 0 || m_sourcesStale) ReadSources();
  return removed;
}

void WordIndex::BeginSearchView() {
  if (m_viewDepth++ > 0 || !IsOpen() || !OnServer() || m_db.TransactionDepth() > 0) return;
  Status s = m_db.Begin();
  if (s.ok()) {
    m_viewOpen = true;
    s = SetReadSnapshot(m_db);
  }
  if (!s.ok()) {
    Fail(s);
    EndView();
    return;
  }
  RefreshSources();
}

void WordIndex::RefreshSources() {
  // A failure is left in LastError: the search goes on with what it has.
  if (m_sourcesPrint.isEmpty() || m_sourcesStale) return ReadSources(), void();
  Result<QString> print = ServerSourcesFingerprint(m_db);
  if (!print || *print != m_sourcesPrint) return ReadSources(), void();
  // The rows are as they were, but a share may have been mounted or unmounted.
  if (!m_shared || m_storedNames.size() != m_sources.size()) return;
  m_shared->Refresh();
  for (size_t i = 0; i < m_sources.size(); ++i) {
    m_sources[i].source = m_storedNames[i];
    m_sources[i].here = true;
    Localize(m_sources[i]);
  }
}

void WordIndex::EndSearchView() {
  if (m_viewDepth > 0 && --m_viewDepth == 0) EndView();
}

void WordIndex::EndView() {
  if (!m_viewOpen) return;
  m_viewOpen = false;
  m_firstPages.clear();
  // The view wrote nothing: ending it one way or the other is the same.
  if (Status s = m_db.Commit(); !s.ok()) Fail(s);
}

Result<WordIndexCounts> WordIndex::Counts() {
  WordIndexCounts counts;
  const std::pair<const char*, qint64*> tables[] = {
      {"SELECT COUNT(*) FROM tblWords", &counts.words},
      {"SELECT COUNT(*) FROM tblSources", &counts.sources},
      {"SELECT COUNT(*) FROM tblWordLocation", &counts.locations},
  };
  for (const auto& [sql, target] : tables) {
    Result<Statement*> st = m_db.Cached(QLatin1String(sql));
    if (!st) return st.status();
    Result<bool> row = (*st)->Next();
    if (!row) return row.status();
    *target = *row ? (*st)->Int(0) : 0;
    (*st)->Reset();
  }
  return counts;
}

}  // namespace tavik
