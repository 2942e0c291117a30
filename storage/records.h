// The in-memory records that the stores fill and the indexer, search and result
// tree pass around: where words occur, the indexed sources, and saved queries.
// Lists are 0-based containers whose size is the count; nothing is capped at 16 bits.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace tavik {

// tableName of a source that is a whole file rather than a database table.
inline const QString kFileTableName = QStringLiteral("<file>");

// Where index words occur: a file is (its source id, 0, 0); a table cell is (its
// source id, 0-based column ordinal, 0-based row position). Label is the result
// tree's text for it and is never stored.
struct Location {
  QString Label;
  qint64 Source = 0;
  qint64 Field = 0;
  qint64 Record = 0;
};

// Two locations are the same place when Source, Field and Record are equal; the
// label plays no part.
inline bool SamePlace(const Location& a, const Location& b) {
  return a.Source == b.Source && a.Field == b.Field && a.Record == b.Record;
}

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

// One query word and, when the thesaurus widened it, its synonyms (the first of
// which is the word itself).
struct QueryWord {
  QString Word;
  QStringList Synonyms;
};

// One query with its words and found locations. A saved query is identified by
// (Query, Type, UT), never by a remembered id.
struct QueryRecord {
  QString NodeKey;  // key of the query's node in the result tree; never stored
  int Type = 0;     // 1 all words, 2 any words, 3 intelligent phrase, 4 exact phrase
  int UT = 0;       // non-zero when the thesaurus widened the query
  QString Query;    // as shown and stored: "[ " + typed text + " ]"
  std::vector<QueryWord> Words;
  std::vector<Location> Locations;
};

}  // namespace tavik
