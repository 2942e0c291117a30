// The word index, WordIndex.mdb: every distinct index word, every indexed source
// with the moment it was last indexed, and every (word, place) pair; plus the
// in-memory copy of the source table that search and the result tree read.
// Word equality ignores letter case for every alphabet (a folded key column);
// source paths compare exactly, as the file system here does.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "common/path_state.h"
#include "common/ports.h"
#include "common/shared_index.h"
#include "storage/database.h"
#include "storage/records.h"

namespace tavik {

// Whether a stored source must be indexed again, now that the source's own
// modification time and size are `modified` and `size` (size -1: not known, as for
// a table). Yes when it was never indexed to its end (LastUpdated is the zero
// date), or when its time or its size differs from what was indexed, whichever
// way: a file restored from a backup has an older time and stale words. A row
// that never recorded them answers by the old rule, a time later than LastUpdated.
// An invalid `modified` asks nothing: no.
bool SourceNeedsIndexing(const SourceRecord& stored, const QDateTime& modified, qint64 size);

// Said to the output log when the locations of a source without a row are to go.
inline constexpr char kNoSourceIdWarning[] = "WARNING: Failed to obtain source id from db.";

// How much the word index holds.
struct WordIndexCounts {
  qint64 words = 0;
  qint64 sources = 0;
  qint64 locations = 0;
};

class WordIndex {
 public:
  // The store is a file of the local engine unless `engine` says otherwise; the
  // engine must outlive the index.
  // `location` tells the engine where the store is; empty means setupDir +
  // "WordIndex.mdb" at OpenWordIndexDb (a server's location is its connection
  // string, and the setup directory is then not used).
  explicit WordIndex(LogSink& log, QString password = StorePassword(),
                     const SqlEngine& engine = LocalSqlEngine(), QString location = QString());
  ~WordIndex();
  // Points a closed word index at another engine and location (see the
  // constructor); the next OpenWordIndexDb opens it there. Everything that holds
  // this object keeps working with the index it now names.
  void Relocate(const SqlEngine& engine, QString password, QString location);
  WordIndex(const WordIndex&) = delete;
  WordIndex& operator=(const WordIndex&) = delete;

  // setupDir + "WordIndex.mdb": created first when missing (CreateWordIndexDb), then
  // opened and Sources loaded. False when the store cannot be opened (wrong password
  // included; the file is left as it was).
  [[nodiscard]] bool OpenWordIndexDb(const QString& setupDir);
  // Always true.
  bool CloseWordIndexDb();
  // False also once a server connection was lost (OpenWordIndexDb connects again).
  bool IsOpen() const { return m_db.IsOpen() && !m_lost; }
  // Makes this an index that several workstations share: sources are stored under
  // the view's names, and Sources holds this workstation's paths, with the sources
  // not here marked (never pruned). Null (the default): sources are stored under
  // their local paths as they stand. Set it before OpenWordIndexDb; the view
  // outlives the store.
  void SetSharedView(SharedIndexView* view) { m_shared = view; }
  const SharedIndexView* SharedView() const { return m_shared; }
  // Creates the store with its three tables and indexes when no file of that path
  // exists, logging "Creating Table <name>..." and "Completed." to the output log per
  // table. True when the file exists afterwards.
  [[nodiscard]] bool CreateWordIndexDb(const QString& path);

  // Writes of one source go in one transaction: the indexer wraps each source in
  // Begin/Commit so the index never holds half a source. Nested calls are savepoints.
  [[nodiscard]] bool Begin();
  [[nodiscard]] bool Commit();
  [[nodiscard]] bool Rollback();

  // True when inserted; false when the word (in any letter case) is already there,
  // is longer than 50 characters, or the insert failed. The first spelling is kept.
  bool AddWord(const QString& word);
  // The word's Id in any letter case, or -1.
  qint64 GetWordId(const QString& word);
  // GetWordId that tells an engine error (the error) from an absent word (-1).
  Result<qint64> FindWordId(const QString& word);
  // AddWord then GetWordId, folding the word once and sparing the lookup when the
  // word was new: the bulk path of index creation.
  [[nodiscard]] qint64 AddWordGetId(const QString& word);
  // AddWordGetId for many words, in order: their ids (-1 where a word cannot be
  // kept or on failure). On a server a few statements serve a thousand words, in
  // place of a round trip per word.
  [[nodiscard]] std::vector<qint64> AddWordsGetIds(const QStringList& words);
  // The stored spelling, or "-1".
  QString GetWordById(qint64 id);

  // The indexer's test of whether a source needs (re)indexing. A new source is
  // inserted with LastUpdated = now; a stored one that SourceNeedsIndexing gets
  // LastUpdated = now; both record `modified` and `size` as what was indexed, set
  // `changed` and refresh Sources. Otherwise `changed` is false and nothing is
  // written (but a row without a recorded time learns it). An invalid `modified`
  // only makes sure the row exists. False on an engine error.
  // `inserted`, when given, tells whether the row is new (so holds no locations).
  [[nodiscard]] bool AddOrUpdateSource(const QString& source, const QString& tableName,
                                       const QDateTime& modified, bool& changed, qint64 size = -1,
                                       bool* inserted = nullptr);
  // The source's Id, or -1.
  qint64 GetSourceId(const QString& source, const QString& tableName);
  // The stored LastUpdated; an invalid QDateTime when there is no such row.
  QDateTime GetSourceLastUpdated(const QString& source, const QString& tableName);
  // Sets LastUpdated (the indexer marks an unfinished source with the zero date so
  // the next run indexes it again). False when no row was changed.
  [[nodiscard]] bool SetSourceLastUpdated(const QString& source, const QString& tableName,
                                          const QDateTime& when);
  // Sources is stale after these until the caller runs LoadSources.
  [[nodiscard]] bool DeleteSource(const QString& source, const QString& tableName);
  [[nodiscard]] bool RenameSource(const QString& newSource, const QString& oldSource,
                                  const QString& tableName);
  // Logs its own failures to the output log; the result only tells PruneSources.
  [[nodiscard]] bool DeleteSourceLocations(const QString& source, const QString& tableName);

  // True also when the row already exists; false on an engine error.
  [[nodiscard]] bool AddWordLocation(qint64 wordId, qint64 sourceId, qint64 fieldId, qint64 recordId);
  // One row of tblWordLocation: word, source, field, record.
  using LocationRow = std::array<qint64, 4>;
  // AddWordLocation for many rows at once (rows already stored are skipped), in
  // statements of many rows each: the bulk path of index creation. False on an
  // engine error; the rows before the failing statement stay.
  [[nodiscard]] bool AddWordLocations(const std::vector<LocationRow>& rows);
  // Makes the stored locations of the source those of `rows` plus whatever is
  // written afterwards: stored rows not among `rows` are deleted, and `rows` keeps
  // only those not stored yet, for AddWordLocations. `rows` are the source's own,
  // sorted by word, field and record. The cost follows the source's own rows, not
  // the size of the index. False on an engine error.
  [[nodiscard]] bool RetainSourceLocations(qint64 sourceId, std::vector<LocationRow>& rows);
  // The row's Id, or -1.
  qint64 FindWordLocation(qint64 wordId, qint64 sourceId, qint64 fieldId, qint64 recordId);
  // Every stored location of the word (Label empty), in (Source, Field, Record)
  // order; empty when none or on failure.
  std::vector<Location> GetWordLocations(qint64 wordId);
  // GetWordLocations that tells an engine error from a word without locations.
  Result<std::vector<Location>> ReadWordLocations(qint64 wordId);

  // One word's locations in the order of GetWordLocations, read a row at a time,
  // so a search can stop reading once it has what it needs. Valid while the store
  // object lives (closing the store early is harmless: the rows just end).
  class LocationCursor {
   public:
    LocationCursor() = default;
    // The next location (Label left alone); false at the end or on an engine
    // error, which failed() then tells.
    bool Next(Location& out);
    bool failed() const { return m_failed; }

   private:
    friend class WordIndex;
    // On a server the rows come a page at a time.
    bool NextOfPage(Location& out);
    WordIndex* m_index = nullptr;
    Statement m_statement;
    bool m_done = true;
    bool m_failed = false;
    bool m_paged = false;
    qint64 m_wordId = -1;
    int m_pageSize = 0;  // of the last page read; 0 before the first
    std::vector<Location> m_page;
    size_t m_at = 0;
  };
  // A cursor over the word's locations; on an engine error it has no rows and
  // reports failed().
  LocationCursor OpenWordLocations(qint64 wordId);

  // False only when the path probe says the path is definitely gone.
  bool SourceExists(const QString& path) const;
  // Drops every source whose path is definitely gone, with its locations, then
  // reloads Sources; with `under` (a directory path ending in "/"), only the
  // sources at or below it. Sources not here are left alone. Stops at the first
  // failure. The number dropped.
  int PruneSources(const QString& under = QString());

  // Rebuilds Sources from tblSources in Id order. False (and no sources) when the
  // table cannot be read; an empty table is no failure.
  [[nodiscard]] bool LoadSources() { return ReadSources(); }
  const std::vector<SourceRecord>& Sources() const { return m_sources; }
  int SourceCount() const { return static_cast<int>(m_sources.size()); }
  // 0-based position in Sources of the entry with that id, or -1.
  int GetSourceIndex(qint64 id) const;
  // That entry's Source, or "".
  QString GetSourcePath(qint64 id) const;
  // Copies the entry into `record` and returns true; otherwise leaves record with
  // id -1, source "" and tableName "" and returns false.
  bool FindSourceRecord(qint64 id, SourceRecord& record) const;

  // Which version of the index-word rules built the stored words: 0 for a store
  // made before the version was kept. -1 when it cannot be read.
  int IndexWordsVersion();
  // Records `version` and sets every source's LastUpdated to `sourcesUpdated` (the
  // indexer passes the date that means never indexed), in one transaction.
  [[nodiscard]] bool SetIndexWordsVersion(int version, const QDateTime& sourcesUpdated);

  // Row counts of tblWords, tblSources and tblWordLocation.
  Result<WordIndexCounts> Counts();

  // Why this connection may not write the index: empty when it may. A shared
  // index opened by a role that may only read says so at once, and so does one
  // whose write the server refused; OpenWordIndexDb asks again.
  const QString& ReadOnlyReason() const { return m_readOnly; }

  // A search's view of the index. On a server, every read between the two calls
  // sees the index as of one moment, so a search that reads several words sees
  // each source before or after another writer replaced its rows, never half of
  // each; Sources is reloaded in that view, so sources others added are found.
  // The local store has one writer, this process, and needs neither. Calls nest;
  // a write in between ends the view (the rest of the search reads as it goes).
  void BeginSearchView();
  void EndSearchView();
  class SearchView {
   public:
    explicit SearchView(WordIndex& index) : m_index(index) { m_index.BeginSearchView(); }
    ~SearchView() { m_index.EndSearchView(); }
    SearchView(const SearchView&) = delete;
    SearchView& operator=(const SearchView&) = delete;

   private:
    WordIndex& m_index;
  };

  // The last engine error seen by any operation, for diagnosis.
  const Status& LastError() const { return m_lastError; }
  // The probe behind SourceExists and PruneSources; the program injects the
  // file-system one (lan/source_probe.h) with its mount tables. Without a probe
  // every path counts as Unknown, so nothing is pruned.
  void SetPathProbe(std::function<PathState(const QString&)> probe) { m_probe = std::move(probe); }

 private:
  enum Sql : int;
  // The statement's text in the engine's dialect.
  static QString StatementText(Sql which, SqlDialect dialect);
  Statement* Prepared(Sql which);
  bool Fail(const Status& status);
  bool OnServer() const { return m_db.IsOpen() && m_db.Dialect() == SqlDialect::PostgreSQL; }
  // The statement that adds a word: on a server it runs on m_words.
  Statement* AddWordStatement();
  // Ends an open search view before a write.
  void EndView();
  // Keeps a source row read from the store in Sources when it is not there yet.
  void RememberSource(const SourceRecord& record);
  qint64 FailId(const Status& status);
  qint64 GetWordIdByKey(const QString& key);
  Result<std::optional<SourceRecord>> LookupSource(const QString& source, const QString& tableName);
  bool InsertSource(const QString& source, const QString& tableName, const QDateTime& modified, qint64 size);
  bool TouchSource(const QString& source, const QString& tableName, const QDateTime& when);
  bool StampSource(const QString& source, const QString& tableName, const QDateTime& when,
                   const QDateTime& modified, qint64 size);
  void IndexSources();
  // Records the held source (see m_held); always true.
  bool Hold(const QString& source, const QString& tableName, qint64 id, bool inserted);
  bool Holds(const QString& source, const QString& tableName) const;
  // The name a source is stored under, and back (see SetSharedView).
  QString Stored(const QString& source) const;
  void Localize(SourceRecord& record) const;
  // LoadSources for the store's own reloads after a write: a failure is left in
  // LastError, and the write it follows stands.
  bool ReadSources();
  // ReadSources on a server when tblSources changed since it was read (or
  // Sources was changed here); otherwise only the shared view's mapping is
  // renewed.
  void RefreshSources();

  LogSink& m_log;
  QString m_password;
  Database m_db;
  const SqlEngine* m_engine;
  QString m_location;
  // On a server, a second connection on which each new word commits at once:
  // writers that meet on the same new words then never wait on each other's
  // open batches (which could deadlock), and a word's id is final when returned.
  Database m_words;
  bool m_lost = false;  // the server connection went away
  QString m_readOnly;   // see ReadOnlyReason
  int m_viewDepth = 0;
  bool m_viewOpen = false;
  // Each statement once found in the database's cache; null until first use.
  std::array<Statement*, 18> m_statements{};
  QString m_bulkSql;  // the many-row location insert, made at first use
  std::vector<SourceRecord> m_sources;
  QHash<qint64, int> m_sourceIndex;  // id -> position in m_sources
  bool m_sourcesStale = false;       // a rename or delete since the last reload
  // On a server, tblSources's fingerprint when Sources was read, "" once Sources
  // was changed here; with a shared view, each entry's stored name as read.
  QString m_sourcesPrint;
  std::vector<QString> m_storedNames;
  // On a server, the source the open transaction last added or stamped: its lock
  // and its row are this connection's until the transaction ends, so its id and
  // its existence need no asking.
  struct HeldSource {
    QString source, tableName;
    qint64 id = -1;
    bool inserted = false;  // added by this transaction, no locations written since
  };
  std::optional<HeldSource> m_held;
  // Within a search view on a server, the first page of each word looked up.
  QHash<qint64, std::vector<Location>> m_firstPages;
  Status m_lastError;
  std::function<PathState(const QString&)> m_probe;
  SharedIndexView* m_shared = nullptr;
};

}  // namespace tavik
