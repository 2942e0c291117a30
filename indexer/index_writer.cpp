// Writes of index creation; see index_writer.h.
#include "indexer/index_writer.h"

#include "common/ports.h"
#include "indexer/index_progress.h"
#include "storage/records.h"
#include "storage/word_index.h"

namespace tavik {

IndexWriter::IndexWriter(WordIndex& wordIndex, LogSink& log) : m_wordIndex(wordIndex), m_log(log) {}

IndexWriter::~IndexWriter() { CommitBatch(); }

bool IndexWriter::IsOpen() const { return m_wordIndex.IsOpen(); }

bool IndexWriter::AddOrUpdateSource(const QString& source, const QString& table, const QDateTime& modified,
                                    bool& changed) {
  return m_wordIndex.AddOrUpdateSource(source, table, modified, changed);
}

qint64 IndexWriter::GetSourceId(const QString& source, const QString& table) {
  return m_wordIndex.GetSourceId(source, table);
}

void IndexWriter::DeleteSourceLocations(const QString& source, const QString& table) {
  m_wordIndex.DeleteSourceLocations(source, table);
}

void IndexWriter::BeginSource() {
  if (m_inBatch || !m_wordIndex.IsOpen()) return;
  m_inBatch = m_wordIndex.Begin();
  m_batchRows = 0;
}

void IndexWriter::EndSource(const QString& source, const QString& table, bool complete) {
  if (!complete && m_wordIndex.IsOpen()) m_wordIndex.SetSourceLastUpdated(source, table, NeverIndexed());
  if (m_batchRows >= kBatchRows) CommitBatch();
}

void IndexWriter::CommitBatch() {
  if (!m_inBatch) return;
  m_inBatch = false;
  m_batchRows = 0;
  // A batch is never rolled back: a failed commit leaves the engine to undo it,
  // and the sources in it are indexed again because their rows went with it.
  if (m_wordIndex.IsOpen()) m_wordIndex.Commit();
}

qint64 IndexWriter::WordId(const QString& word) {
  const auto cached = m_wordIds.constFind(word);
  if (cached != m_wordIds.constEnd()) return *cached;
  qint64 id = m_wordIndex.GetWordId(word);
  if (id < 0) {
    // Another spelling may be stored already; the unique key then refuses the
    // insert and the lookup finds the first spelling's id.
    m_wordIndex.AddWord(word);
    id = m_wordIndex.GetWordId(word);
  }
  if (id >= 0) m_wordIds.insert(word, id);
  return id;
}

qsizetype IndexWriter::AddWords(std::span<const QString> words, qint64 sourceId, qint64 field, qint64 record) {
  qsizetype written = 0;
  for (const QString& word : words) {
    const qint64 id = WordId(word);
    if (id < 0) {
      m_log.LogMessage(QStringLiteral("ERROR: failed to save word -> <") + word + QStringLiteral(">."), kIndexLog);
      continue;
    }
    if (m_wordIndex.AddWordLocation(id, sourceId, field, record)) ++written;
  }
  m_batchRows += written;
  return written;
}

QHash<QString, QDateTime> IndexWriter::FileSourcesIndexedAt() const {
  QHash<QString, QDateTime> indexedAt;
  const std::vector<SourceRecord>& sources = m_wordIndex.Sources();
  indexedAt.reserve(static_cast<qsizetype>(sources.size()));
  for (const SourceRecord& record : sources)
    if (record.TableName == kFileTableName) indexedAt.insert(record.Source, record.lastUpdated);
  return indexedAt;
}

void IndexWriter::LoadSources() {
  if (m_wordIndex.IsOpen()) m_wordIndex.LoadSources();
}

}  // namespace tavik
