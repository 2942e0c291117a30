// The personal store, Personal.mdb: every query that was run with its words,
// synonyms and found locations, the records that let moved result files go back,
// the two extension lists of the options dialog and the setting that names the
// word index. Created with its tables and
// the default extension lists when missing. Query words and synonyms are kept as
// word ids of the word index, so that index must be open beside this store.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "common/ports.h"
#include "storage/database.h"
#include "storage/records.h"

namespace tavik {

class WordIndex;

// The two extension tables (the only table names ReadExtensions and friends accept).
inline const QString kIndexExtTable = QStringLiteral("tblIndexExt");
inline const QString kAvailableExtTable = QStringLiteral("tblAvailableExt");

// The lists a new store starts with.
QStringList DefaultIndexExtensions();
QStringList DefaultAvailableExtensions();

// The word index setting kept in setupDir's Personal.mdb, read without opening
// the store for writing (start-up needs it before the word index opens, and the
// personal store opens after that): empty when the file, its settings table or
// the setting is missing.
Result<QString> ReadStoredWordIndexSetting(const QString& setupDir,
                                           const QString& password = StorePassword());

// Every message goes to the output log. Multi-step operations leave the rows they
// wrote when a later step fails (each runs in one transaction that is committed,
// never rolled back, so a step's failure keeps what came before it).
class PersonalStore {
 public:
  PersonalStore(LogSink& log, WordIndex& wordIndex, QString password = StorePassword());
  ~PersonalStore();
  PersonalStore(const PersonalStore&) = delete;
  PersonalStore& operator=(const PersonalStore&) = delete;

  // setupDir + "Personal.mdb", created when missing. False when it cannot be opened
  // or created (a wrong password included; the file is left as it was).
  [[nodiscard]] bool OpenPersonalDb(const QString& setupDir);
  // The kept word index setting, as ReadStoredWordIndexSetting gives it, read
  // before the store's own step opens it: the store is opened here as that step
  // would open it and stays open for it, since every open of an encrypted store
  // derives its key anew. A file that cannot be opened for writing is only read.
  Result<QString> ReadWordIndexSetting(const QString& setupDir);
  // Always true.
  bool ClosePersonalDb();
  bool IsOpen() const { return m_db.IsOpen(); }

  // Reads tblIndexExt into `indexed` and tblAvailableExt into `available` (an empty
  // table gives an empty list); false only when the store is not open.
  bool LoadExtensionLists(QStringList& available, QStringList& indexed);
  // Empties both tables, then writes the indexed list, then the available one; a
  // failing list logs its warning. False if either list failed.
  [[nodiscard]] bool SaveExtensionLists(const QStringList& available, const QStringList& indexed);
  // Every Extensions value in stored order; false (and an empty list) when there are
  // none or the table cannot be read.
  bool ReadExtensions(const QString& table, QStringList& list);
  // One row per entry; stops at the first failing insert (earlier rows stay).
  [[nodiscard]] bool WriteExtensions(const QString& table, const QStringList& list);
  [[nodiscard]] bool DeleteAllExtensions(const QString& table);

  // Stores the query row, then its locations, words and synonyms. The words and
  // synonyms are index words (the caller makes them, as the indexer does): a word
  // the word index lacks is left out with its synonyms, a synonym it lacks is added
  // to it. False when the query row cannot be written, or when its id cannot be
  // found afterwards (then nothing else is stored). Failing later steps log and
  // still give true.
  [[nodiscard]] bool SaveQuery(const QueryRecord& query);
  // Removes the query row and its location rows; its word and synonym rows stay.
  [[nodiscard]] bool DeleteQuery(const QueryRecord& query);
  // Removes one stored location of the query (a result deleted from the tree).
  [[nodiscard]] bool DeleteQueryLocation(const QueryRecord& query, const Location& location);
  // Every saved query that has at least one stored location, in saved order, with
  // its words (the stored stems) and synonyms. False only when the queries cannot
  // be read; none saved is no failure.
  [[nodiscard]] bool LoadQueries(std::vector<QueryRecord>& queries);
  // The Id of the first saved row with this text, type and flag, or -1. Texts match
  // with quotes blanked, outer blanks trimmed and letter case ignored, which is also
  // how SaveQuery files them, so a saved query is always found again.
  qint64 GetQueryId(const QString& query, int type, int ut);

  [[nodiscard]] bool AddRestoreRecord(const QString& oldPath, const QString& newPath, const QString& source);
  // True when a restore row has this NewPath.
  bool HasRestoreRecord(const QString& newPath);
  // The OldPath and Source of every row with this NewPath, in stored order; false
  // (and empty lists) when there is none.
  bool GetRestoreRecords(const QString& newPath, QStringList& oldPaths, QStringList& sources);
  [[nodiscard]] bool DeleteRestoreRecords(const QString& newPath);
  // Removes the one row of a file that was moved back (the others stay until theirs are).
  [[nodiscard]] bool DeleteRestoreRecord(const QString& oldPath, const QString& newPath,
                                         const QString& source);

  // The kept word index setting ("" when none is kept); false when it cannot be read.
  bool LoadWordIndexSetting(QString& setting);
  // Keeps the setting, blanks trimmed (a blank one means the embedded store).
  // Refused with Invalid, and nothing written, when it is not a connection
  // string or carries a password: passwords stay in libpq's own places.
  [[nodiscard]] Status SaveWordIndexSetting(const QString& setting);

  const Status& LastError() const { return m_lastError; }

 private:
  bool CreatePersonalDb(const QString& path);
  Statement* Prepared(const QString& sql);
  bool Run(const QString& sql, const std::function<Status(Statement&)>& bind);
  bool Fail(const Status& status);
  bool IsExtensionTable(const QString& table) const;

  bool SaveQueryLocations(qint64 queryId, const std::vector<Location>& locations);
  bool SaveQueryWords(qint64 queryId, const QueryRecord& query);
  bool SaveWordSynonyms(qint64 queryWordId, const QStringList& synonyms);
  qint64 GetQueryWordId(qint64 queryId, qint64 wordId);
  bool DeleteQueryLocations(qint64 queryId);
  bool LoadQueryLocations(qint64 queryId, QueryRecord& query);
  bool LoadQueryWords(qint64 queryId, QueryRecord& query);
  bool LoadWordSynonyms(qint64 queryWordId, QStringList& synonyms);

  LogSink& m_log;
  WordIndex& m_wordIndex;
  QString m_password;
  Database m_db;
  QString m_path;  // of the open store
  Status m_lastError;
};

}  // namespace tavik
