// Resolving a result node and preparing its file.
#include "results/result_view.h"

#include <QFile>

#include "common/native_files.h"
#include "common/paths.h"
#include "indexer/convert/conversion_service.h"
#include "indexer/convert/file_stream.h"
#include "indexer/convert/html_text.h"
#include "indexer/convert/text_file.h"
#include "options/extensions.h"
#include "search/source_access.h"
#include "storage/word_index.h"

namespace tavik {

// Returns kind Nothing with empty fields when the node finds no location, or when the location's
// source is gone from the word index's source list. The kind is chosen in order: a source not
// openable here comes before a table source. "Already shown" is judged by the query text and the
// source path, not by viewedQueryIndex.
ViewTarget ResolveViewTarget(const ResultTree& tree, const WordIndex& wordIndex, const NodeRef& node,
                             const ViewState& state) {
  ViewTarget target;
  const ResultPosition at = tree.FindResultLocation(node.parentText, node.text);
  if (!at.Found()) return target;
  const QueryRecord& query = tree.Queries()[size_t(at.query)];
  const Location& location = query.Locations[size_t(at.location)];
  const int index = wordIndex.GetSourceIndex(location.Source);
  if (index < 0) return target;
  const SourceRecord& source = wordIndex.Sources()[size_t(index)];
  target.at = at;
  target.path = source.source;
  target.table = source.tableName;
  target.field = location.Field;
  target.record = location.Record;
  if (!SourceOpenableHere(wordIndex, source))
    target.kind = ViewTarget::Unreadable;
  else if (source.tableName != kFileTableName)
    target.kind = ViewTarget::TableRecord;
  else if (state.viewedQuery == query.Query && state.viewedPath == source.source)
    target.kind = ViewTarget::AlreadyShown;
  else
    target.kind = ViewTarget::File;
  return target;
}

namespace {

// Fails without copying when the old work file cannot be removed.
bool CopyOver(const QString& from, const QString& to) {
  // The work file is ours to replace. A compressed file is copied as the text it holds.
  if (!RemoveFile(to)) return false;
  return IsCompressedName(from) ? CopyStream(from, to).ok() : CopyToNewFile(from, to) == 0;
}

}  // namespace

// The shown name drops any compression suffix, so "a.txt.gz" is copied as a .txt. Without the
// conversion service every file is copied, and only .htm names are marked HTML. The document is
// closed even when its save failed, before the status is checked.
PreparedFile PrepareResultFile(const QString& sourcePath, ConversionService& converter,
                               const QString& tempDir) {
  const QString work = WithTrailingSlash(tempDir) + QLatin1String(kRichWorkFileName);
  const QString shown = UncompressedName(sourcePath);  // "a.txt.gz" is shown as "a.txt"
  const bool html = EndsWithExtension(shown, QStringLiteral(".htm"));
  const bool asItIs = html || EndsWithExtension(shown, QStringLiteral(".txt")) ||
                      EndsWithExtension(shown, QStringLiteral(".lnk"));
  if (asItIs || !converter.IsWordAvailable()) {
    if (!CopyOver(sourcePath, work)) return {};
    return {work, html};
  }
  Result<ConvertedDocument> document = converter.OpenDocument(sourcePath);
  if (!document) return {};
  const Status saved = converter.SaveAsRichText(*document, work);
  converter.CloseDocument(*document);
  if (!saved.ok()) return {};
  return {work, true};
}

// HTML is read as bytes, capped at kMaxInMemoryTextBytes, and then decoded; a read failure is
// returned as its status.
Result<QString> ReadPreparedFile(const PreparedFile& file) {
  if (!file.html) return ReadPlainTextFile(file.path);
  Result<QByteArray> bytes = ReadTextBytes(file.path, kMaxInMemoryTextBytes);
  if (!bytes) return bytes.status();
  return DecodeHtml(*bytes);
}

}  // namespace tavik
