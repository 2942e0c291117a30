// The word index's tables on a server: the local store's three tables with the
// same columns and meaning, and the grants that let other roles use them.
// Differences from the local store, all invisible to its users:
// - a source is unique on (Source, TableName), so two writers cannot add it twice;
// - a location's key is the whole (WordId, SourceId, FieldId, RecordId); its Id is
//   a plain number beside it (nothing looks a location up by its Id);
// - field and record numbers are 32-bit, word and source ids 64-bit (a refused
//   insert of a word still draws a number, so ids run ahead of the row count).
#pragma once

#include <QString>

namespace tavik {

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

}  // namespace tavik
