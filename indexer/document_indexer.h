// Document indexing: IndexFile decides from the word index whether a file changed
// since it was last indexed, reads its text (as it is, as HTML's text, or through
// the conversion service), five lines at a time, and records every index word of
// the file at the file's one location (source, 0, 0). A file counts as up to date
// only when it was read to its end.
#pragma once

#include <QString>

#include "indexer/index_context.h"

namespace tavik {

class ConversionService;
class TextPrefetcher;

// Messages of the index log shared by file and table indexing.
inline const QString kFailedToAddSource = QStringLiteral("ERROR: failed to add source.");
inline const QString kFailedToGetSourceId = QStringLiteral("ERROR: failed to get source ID.");
inline const QString kFailedToCreateIndex = QStringLiteral("ERROR: failed to create word index.");
inline const QString kNoNeedToUpdate = QStringLiteral("No need to update.");

class DocumentIndexer {
 public:
  // `prefetcher` may be null: every file is then read here.
  DocumentIndexer(IndexContext& context, ConversionService& converter, TextPrefetcher* prefetcher = nullptr)
      : m_ctx(context), m_converter(converter), m_prefetcher(prefetcher) {}

  // True when the file was read to its end or needed no update; false after an
  // abort, a failure or an empty text (the file is then indexed again next time).
  // All messages go to the index log.
  bool IndexFile(const QString& path);

 private:
  enum class Outcome { Complete, Empty, Failed, Aborted };
  Outcome ReadAndIndex(const QString& path, const QDateTime& modified);

  IndexContext& m_ctx;
  ConversionService& m_converter;
  TextPrefetcher* m_prefetcher;
};

}  // namespace tavik
