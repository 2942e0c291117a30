// The word index's tables on a server: the embedded store's three tables with
// the same columns and meaning, plus tblIndexVersion, which keeps the schema's
// version (so a later change can migrate) and the index-word rules' version.
// Differences from the embedded store, all invisible to its users:
// - a source is unique on (Source, TableName), so two writers cannot add it twice;
// - a location's key is the whole (WordId, SourceId, FieldId, RecordId), its Id a
//   plain number beside it (nothing looks a location up by Id);
// - Field and Record numbers are 32-bit; word and source ids 64-bit (a refused
//   insert of a word still draws a number, so ids run ahead of the row count).
#pragma once

#include <QString>

#include "common/result.h"

namespace tavik {

class PgDatabase;

// The version of the tables this build writes.
inline constexpr int kServerSchemaVersion = 1;

// Makes sure the tables exist at this version. When they do, nothing is written
// (a read-only role passes). Otherwise creates them, their indexes and the
// version row in one transaction under an advisory lock, so that two first
// indexers do not trip over each other; a role without the right to create gets
// Invalid with the server's reason. A newer schema than this build's is Unsupported.
Status EnsureServerSchema(PgDatabase& db);

// The statements a database administrator runs to let `writer` index and
// `reader` search (either may be empty to leave it out): least privilege, on the
// word index's own tables and their id sequences only.
QString ServerGrants(const QString& writer, const QString& reader);

}  // namespace tavik
