// Where index words occur and the queries that found them, as search, the result
// tree and the personal store pass them around. The stores keep the places and the
// query texts; the result tree's own texts and keys ride along and are never stored.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tavik {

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
