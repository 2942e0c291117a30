// Private to the .xlsx reader: the package's small parts (workbook,
// relationships) parsed with pugixml under a size and depth bound, shared
// strings and sheets read with the pull parser while they inflate, and the
// bounds that keep a hostile package from taking memory or time.
#pragma once

#include <QString>
#include <memory>
#include <pugixml.hpp>
#include <utility>
#include <vector>

#include "indexer/tables/readers_p.h"
#include "indexer/tables/xml_pull.h"
#include "indexer/tables/zip_package.h"

namespace tavik::xlsx {

inline constexpr qint64 kMaxSmallPart = 16ll << 20;      // workbook, relationships
inline constexpr qint64 kMaxSharedStrings = 64ll << 20;  // all shared strings of a workbook
inline constexpr qint64 kMaxSheetPart = 1ll << 30;       // one sheet, read while it inflates
inline constexpr int kMaxDepth = 64;
inline constexpr qsizetype kMaxCellChars = 1 << 20;
inline constexpr int kMaxColumns = 16384;  // A to XFD
inline constexpr qint64 kMaxRows = 1048576;

struct Relationship {
  QString type;
  QString target;
};

// All shared strings in one buffer, so a workbook of many small strings costs
// four bytes of index per string.
struct SharedStrings {
  QString text;
  std::vector<qsizetype> starts;  // string i is text[starts[i], starts[i + 1])
  qsizetype Count() const { return qsizetype(starts.size()) - 1; }
  QString At(qsizetype i) const { return text.mid(starts[i], starts[i + 1] - starts[i]); }
};

// Text with the escapes the format uses for characters XML cannot carry
// (_xHHHH_) replaced by those characters.
QString Unescape(const QByteArray& utf8);

// Parses a small part; Corrupt when it is missing, too large, not well-formed
// or nested deeper than kMaxDepth.
Status ParseSmallXml(ZipPackage& zip, const QString& part, pugi::xml_document* doc);

// Element and attribute lookups by local name (namespace prefixes ignored).
const char* LocalName(const pugi::xml_node& n);
pugi::xml_node Child(const pugi::xml_node& parent, const char* local);
const char* AttributeByLocal(const pugi::xml_node& n, const char* local);

// The relationships of a part (id -> type and resolved target); external
// targets are left out. A part without relationships has none.
Result<std::vector<std::pair<QString, Relationship>>> ReadRelationships(ZipPackage& zip,
                                                                        const QString& owner);

// A pull parser over a part stream, with the depth bound.
std::unique_ptr<XmlPullReader> PullReader(ZipPartStream* stream);

// All shared strings of the workbook (none when part is empty or missing).
Result<std::shared_ptr<const SharedStrings>> ReadSharedStrings(ZipPackage& zip, const QString& part);

}  // namespace tavik::xlsx
