// What the word index does differently on a server: its tables (the local
// store's three, with the same columns and meaning), the grants that let other
// roles use them, and the few statements that keep concurrent writers and
// searchers apart.
// Differences from the local store, all invisible to its users:
// - a source is unique on (Source, TableName), so two writers cannot add it twice;
// - a location's key is the whole (WordId, SourceId, FieldId, RecordId); its Id is
//   a plain number beside it (nothing looks a location up by its Id);
// - field and record numbers are 32-bit, word and source ids 64-bit (a refused
//   insert of a word still draws a number, so ids run ahead of the row count).
#pragma once

#include <QString>
#include <array>
#include <span>
#include <vector>

#include "common/query_record.h"
#include "common/result.h"

namespace tavik {

class Database;

// The three tables and their indexes, each statement safe to run again
// (IF NOT EXISTS), in the order tblSources, tblWordLocation, tblWords; the last
// also makes tblIndexVersion, whose presence tells that the store is whole.
struct ServerTable {
  const char* name;
  const char* sql;
};
extern const ServerTable kServerWordIndexTables[3];

// The statements a database administrator runs to let `writer` index and
// `reader` search (either may be empty to leave it out): least privilege, on the
// word index's own tables and their id sequences only.
QString ServerGrants(const QString& writer, const QString& reader);

// The insert of a new word on a server: as on the local store, a word longer
// than the column allows is passed over (no row, no error), and a word already
// there (in any letter case) is left alone. Parameters: word, folded key.
extern const char* const kServerAddWordSql;

// The same for many words at once: parameters are two text arrays (words, keys)
// in the form ServerTextArray makes; the first spelling of a key in the array is
// the one kept. And the look-up of many keys: Id, WordKey for an array of keys.
extern const char* const kServerAddWordsSql;
extern const char* const kServerFindWordsSql;
// A text array parameter: {"a","b\"c"}.
QString ServerTextArray(const QStringList& values);

// Takes the source's lock for the rest of the open transaction: true when this
// connection may write the source, false when another writer holds it now (that
// writer is indexing the same source and will leave it complete). Writers try
// rather than wait, so two that meet on several sources can never deadlock.
Result<bool> TryLockSource(Database& db, const QString& source, const QString& tableName);

// Whether this connection's role may do everything indexing does to the tables.
Result<bool> MayWriteServerIndex(Database& db);

// Inserts location rows (word, source, field, record), skipping rows stored
// already: four number arrays per statement, each statement carrying many
// thousand rows, in place of a statement (and a round trip) per few rows.
Status AddServerLocations(Database& db, std::span<const std::array<qint64, 4>> rows);

// One page of a word's locations in key order (Source, Field, Record): at most
// `limit` of them, those after `after` (null: from the first). A reader that
// stops early then moves no more rows than it reads.
Status ReadServerLocationPage(Database& db, qint64 wordId, const Location* after, int limit,
                              std::vector<Location>& page);

// The rows of a word's first page, and the id of the word with that folded key
// (-1: none) with its first page of locations, read in one round trip.
constexpr int kServerFirstLocationPage = 256;
Result<qint64> FindServerWordAndFirstPage(Database& db, const QString& key, std::vector<Location>& page);

// A short text that changes whenever a row of tblSources is added, changed or
// removed (as this transaction sees the table), so a reader can tell whether its
// copy of the table is still current without reading the rows.
Result<QString> ServerSourcesFingerprint(Database& db);

// Starts a transaction that sees the index as one moment of time, so a search
// that reads several words' rows sees every source before or after a writer's
// swap of its rows, never both sides of it. Must come first in its transaction.
Status SetReadSnapshot(Database& db);

}  // namespace tavik
