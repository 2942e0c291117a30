// Writes of index creation; see index_writer.h.
#include "indexer/index_writer.h"

#include "common/ports.h"
#include "indexer/index_progress.h"
#include "storage/records.h"
#include "storage/word_index.h"

#include <algorithm>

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
  if (!m_rowSources.isEmpty()) {
    const qint64 id = m_wordIndex.GetSourceId(source, table);
    if (m_rowSources.remove(id)) std::erase_if(m_rows, [id](const Row& row) { return row.source == id; });
  }
  m_wordIndex.DeleteSourceLocations(source, table);
}

void IndexWriter::BeginSource() {
  if (m_inBatch || !m_wordIndex.IsOpen()) return;
  m_inBatch = m_wordIndex.Begin();
}

void IndexWriter::EndSource(const QString& source, const QString& table, bool complete) {
  if (!complete && m_wordIndex.IsOpen()) m_wordIndex.SetSourceLastUpdated(source, table, NeverIndexed());
  if (m_rows.size() >= kBatchRows) CommitBatch();
}

void IndexWriter::WriteRows() {
  if (m_rows.empty()) return;
  QSet<qint64> gone;
  for (const qint64 source : std::as_const(m_rowSources))
    if (m_wordIndex.GetSourceIndex(source) < 0) gone.insert(source);
  std::sort(m_rows.begin(), m_rows.end());
  for (const Row& row : m_rows) {
    if (!gone.isEmpty() && gone.contains(row.source)) continue;
    m_wordIndex.AddWordLocation(row.word, row.source, row.field, row.record);
  }
  m_rows.clear();
  m_rowSources.clear();
}

void IndexWriter::CommitBatch() {
  if (!m_wordIndex.IsOpen()) {
    m_rows.clear();
    m_rowSources.clear();
    m_inBatch = false;
    return;
  }
  WriteRows();
  if (!m_inBatch) return;
  m_inBatch = false;
  // A batch is never rolled back: a failed commit leaves the engine to undo it,
  // and the sources in it are indexed again because their rows went with it.
  m_wordIndex.Commit();
}

qint64 IndexWriter::WordId(const QString& word) {
  bool added = false;
  const int slot = m_wordTexts.Intern(word, &added);
  if (!added) {
    const qint64 cached = m_wordTextIds[static_cast<size_t>(slot)];
    if (cached >= 0) return cached;
  } else {
    m_wordTextIds.push_back(-1);
  }
  // Insert first: at a first index most words are new, and a word that is there
  // already (in any spelling) is refused by the unique key; either way one lookup
  // then finds the id of the first spelling.
  m_wordIndex.AddWord(word);
  const qint64 id = m_wordIndex.GetWordId(word);
  m_wordTextIds[static_cast<size_t>(slot)] = id;
  return id;
}

void IndexWriter::ClearWordCache() {
  m_wordTexts.clear();
  m_wordTextIds.clear();
  m_keyIds.clear();
}

void IndexWriter::AddWords(std::span<const QString> words, std::span<const int> keys, quint64 vocabulary,
                           qint64 sourceId, qint64 field, qint64 record) {
  std::vector<qint64>* keyIds = keys.empty() ? nullptr : &m_keyIds[vocabulary];
  bool any = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const int key = keyIds ? keys[i] : -1;
    qint64 id = -1;
    if (key >= 0) {
      if (static_cast<size_t>(key) >= keyIds->size()) keyIds->resize(static_cast<size_t>(key) + 1024, -1);
      id = (*keyIds)[static_cast<size_t>(key)];
      if (id < 0) id = (*keyIds)[static_cast<size_t>(key)] = WordId(words[i]);
    } else {
      id = WordId(words[i]);
    }
    if (id < 0) {
      m_log.LogMessage(QStringLiteral("ERROR: failed to save word -> <") + words[i] + QStringLiteral(">."), kIndexLog);
      continue;
    }
    m_rows.push_back({id, sourceId, field, record});
    any = true;
  }
  if (any) m_rowSources.insert(sourceId);
  if (m_rows.size() >= kMaxHeldRows) WriteRows();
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
