// The rows the word index keeps in memory and the indexer, search and result tree
// read: the indexed sources. Where words occur and the queries with what the result
// tree shows of them are common/query_record.h. Lists are 0-based containers whose
// size is the count; nothing is capped at 16 bits.
#pragma once

#include <QDateTime>
#include <QString>

#include "common/query_record.h"

namespace tavik {

// tableName of a source that is a whole file rather than a database table.
inline const QString kFileTableName = QStringLiteral("<file>");

// One row of the word index's source table. id is -1 in a record that found nothing.
struct SourceRecord {
  qint64 id = -1;
  QString source;         // a file's full path, or the database file (or directory) holding a table
  QString tableName;      // kFileTableName for a file
  QDateTime lastUpdated;  // when the source was last indexed (local time)
  // What the source itself was when it was indexed: its modification time (local
  // time; invalid when not recorded) and its size in bytes (-1 when not known, as
  // for a table, whose files' times alone tell a change).
  QDateTime modified = QDateTime();
  qint64 size = -1;
  // False for a source of a shared index that is not on this workstation (another
  // host's file, or a share not mounted here): Source then holds its stored name,
  // which is no path here, and nothing may open, copy, move, filter or prune it.
  bool here = true;
};

}  // namespace tavik
