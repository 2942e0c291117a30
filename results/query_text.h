// The texts and keys of the result tree's nodes: a query node's text ("T-All(3) "
// prefix and the query's words), a result node's label, and the keys that tie a
// node to its query. Pure functions over the shared records; no tree, no store.
#pragma once

#include <QString>

#include "storage/records.h"

namespace tavik {

// The root node: key and text.
inline const QString kRootKey = QStringLiteral("R");
inline const QString kRootText = QStringLiteral("Search Queries");

// The text split into words at blanks and joined again with one blank between
// consecutive words and none at either end.
QString FormatQueryText(const QString& query);

// The query node's text: "T-" when UT is non-zero, then "All(", "Any(",
// "IPhrase(" or "EPhrase(" with the location count and ") " for types 1 to 4
// (nothing for another type), then FormatQueryText of the record's Query.
QString QueryNodeText(const QueryRecord& query);

// The query node's key: its text + "Query".
QString QueryNodeKey(const QString& queryNodeText);

// The label of location number `number` (1-based) of a query:
// "Result<number>. <source>-<table>-<record + 1, field + 1>", source and table
// taken from the source record (empty when the lookup found nothing).
QString ResultLabel(int number, const SourceRecord& source, const Location& location);

// A result node's key: label + "%" + the query node's text.
QString ResultNodeKey(const QString& label, const QString& queryNodeText);

// True for the key of a result node (it begins with "Result").
bool IsResultNodeKey(const QString& key);

// The part of a path after its last "/" or "\" (the whole path when there is none).
QString SourceFileName(const QString& path);
// The part up to and including its last "/" or "\" ("" when there is none).
QString SourceDirectory(const QString& path);

// The piece of a result label that names a source: "<path>-<" (its table follows).
QString LabelSourcePart(const QString& path);

}  // namespace tavik
