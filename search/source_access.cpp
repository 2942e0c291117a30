// The access test behind the search's filter pass and the result operations.
#include "search/source_access.h"

#include <algorithm>

#include "indexer/tables/table_reader.h"
#include "storage/word_index.h"

namespace tavik {

// A table source whose files cannot be found falls back to its own path, so the list this returns
// is never empty.
QStringList SourceFiles(const SourceRecord& source) {
  if (source.tableName == kFileTableName) return {source.source};
  QStringList files = TableFiles(source.source, source.tableName);
  if (files.isEmpty()) files << source.source;
  return files;
}

// A source not on this workstation fails at once. Without a shared view every present source
// passes and `files` is never read. With one, a source with a negative id or no files fails, and
// `std::all_of` stops probing at the first file the view refuses.
bool SourceOpenableHere(const WordIndex& index, const SourceRecord& source, const QStringList& files) {
  if (!source.here) return false;
  const SharedIndexView* shared = index.SharedView();
  if (!shared) return true;
  if (source.id < 0 || files.isEmpty()) return false;
  return std::all_of(files.begin(), files.end(),
                     [shared](const QString& file) { return shared->MayRead(file); });
}

// The file list is built only when a shared view exists, since the three-argument form ignores it
// otherwise.
bool SourceOpenableHere(const WordIndex& index, const SourceRecord& source) {
  return SourceOpenableHere(index, source, index.SharedView() ? SourceFiles(source) : QStringList());
}

}  // namespace tavik
