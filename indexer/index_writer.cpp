// Writes of index creation; see index_writer.h.
#include "indexer/index_writer.h"

#include <algorithm>

#include "common/ports.h"
#include "indexer/index_progress.h"
#include "storage/records.h"
#include "storage/word_index.h"
#include "text/word_extraction.h"

namespace tavik {

IndexWriter::IndexWriter(WordIndex& wordIndex, LogSink& log) : m_wordIndex(wordIndex), m_log(log) {}

IndexWriter::~IndexWriter() { CommitBatch(); }

bool IndexWriter::IsOpen() const { return m_wordIndex.IsOpen() && m_wordIndex.ReadOnlyReason().isEmpty(); }

QString IndexWriter::WhyNotWritable() const {
  return m_wordIndex.IsOpen() ? m_wordIndex.ReadOnlyReason() : QString();
}

bool IndexWriter::AddOrUpdateSource(const QString& source, const QString& table, const QDateTime& modified,
                                    bool& changed, qint64 size) {
  bool inserted = false;
  const bool ok = m_wordIndex.AddOrUpdateSource(source, table, modified, changed, size, &inserted);
  if (ok && changed) {
    m_currentSource = source;
    m_currentTable = table;
    m_currentNew = inserted;
  }
  return ok;
}

qint64 IndexWriter::GetSourceId(const QString& source, const QString& table) {
  return m_wordIndex.GetSourceId(source, table);
}

void IndexWriter::DeleteSourceLocations(const QString& source, const QString& table) {
  const bool current = source == m_currentSource && table == m_currentTable;
  const qint64 id = m_wordIndex.GetSourceId(source, table);
  if (id <= 0) {
    m_log.LogMessage(QString::fromLatin1(kNoSourceIdWarning), kOutputLog);
    // Old locations left beside the new ones would be words the source no longer
    // has: the source must be read again.
    if (current) m_currentFailed = true;
    return;
  }
  if (m_rowSources.remove(id)) std::erase_if(m_rows, [id](const Row& row) { return row.source == id; });
  // The stored rows go when the batch is written, those the source still has
  // excepted; a row made just now has none.
  if (!(current && m_currentNew)) m_replaced.insert(id);
}

void IndexWriter::BeginSource() {
  if (m_inBatch || !m_wordIndex.IsOpen()) return;
  m_inBatch = m_wordIndex.Begin();
}

void IndexWriter::EndSource(const QString& source, const QString& table, bool complete) {
  const bool failed = m_currentFailed;
  m_currentSource.clear();
  m_currentTable.clear();
  m_currentNew = false;
  m_currentFailed = false;
  if ((!complete || failed) && m_wordIndex.IsOpen()) MarkNeverIndexed(source, table);
  if (m_rows.size() >= kBatchRows) CommitBatch();
}

bool IndexWriter::AddNewWords() {
  if (m_newWords.empty()) return true;
  // In order of spelling, so the unique index on words is written in one sweep;
  // among spellings of one word the first seen goes first and is the one kept. A
  // word stored already is refused by the unique key and then found.
  // The order needs to be close to the index's, not exact: the first four letters,
  // case-folded, packed into one number make a cheap key.
  std::vector<std::pair<quint64, size_t>> order(m_newWords.size());
  for (size_t i = 0; i < order.size(); ++i) {
    quint64 prefix = 0;
    const QString& w = m_newWords[i];
    for (qsizetype c = 0; c < 4; ++c)
      prefix = prefix << 16 | (c < w.size() ? w[c].toCaseFolded().unicode() : 0u);
    order[i] = {prefix, i};
  }
  std::sort(order.begin(), order.end());
  QStringList ordered;
  ordered.reserve(static_cast<qsizetype>(order.size()));
  for (const auto& [prefix, i] : order) ordered << m_newWords[i];
  const std::vector<qint64> added = m_wordIndex.AddWordsGetIds(ordered);
  std::vector<qint64> ids(m_newWords.size(), kUnknown);
  bool saved = true;
  for (size_t k = 0; k < order.size(); ++k) {
    const size_t i = order[k].second;
    ids[i] = k < added.size() ? added[k] : -1;
    saved = saved && ids[i] >= 0;
    if (ids[i] < 0)
      m_log.LogMessage(
          QStringLiteral("ERROR: failed to save word -> <") + m_newWords[i] + QStringLiteral(">."),
          kIndexLog);
  }
  auto resolve = [&ids](qint64& id) {
    if (id <= kPendingBase) id = ids[static_cast<size_t>(kPendingBase - id)];
  };
  for (qint64& id : m_wordTextIds) resolve(id);
  for (std::vector<qint64>& keyIds : m_keyIds)
    for (qint64& id : keyIds) resolve(id);
  for (Row& row : m_rows) resolve(row.word);
  m_newWords.clear();
  return saved;
}

void IndexWriter::WriteRows() {
  bool written = AddNewWords();
  if (m_rows.empty() && m_replaced.isEmpty()) return;
  QSet<qint64> touched = m_rowSources;
  touched.unite(m_replaced);
  QSet<qint64> gone;
  for (const qint64 source : std::as_const(touched))
    if (m_wordIndex.GetSourceIndex(source) < 0) gone.insert(source);
  std::sort(m_rows.begin(), m_rows.end());
  m_rows.erase(std::unique(m_rows.begin(), m_rows.end()), m_rows.end());
  std::vector<WordIndex::LocationRow> rows;
  rows.reserve(m_rows.size());
  for (const Row& row : m_rows) {
    if (row.word < 0 || (!gone.isEmpty() && gone.contains(row.source))) continue;
    rows.push_back({row.word, row.source, row.field, row.record});
  }
  if ((!m_replaced.isEmpty() && !ReplaceStored(rows, gone)) || !m_wordIndex.AddWordLocations(rows)) {
    LogWriteFailure();
    written = false;
  }
  // A source that lost a word or a location would count as indexed with words
  // missing, and one whose old rows could not be replaced would keep words it no
  // longer has: every source of the batch is read again by the next creation.
  if (!written) {
    for (const qint64 id : std::as_const(touched)) {
      SourceRecord record;
      if (!gone.contains(id) && m_wordIndex.FindSourceRecord(id, record))
        MarkNeverIndexed(record.source, record.tableName);
    }
  }
  m_rows.clear();
  m_rowSources.clear();
  m_replaced.clear();
}

bool IndexWriter::ReplaceStored(std::vector<WordIndex::LocationRow>& rows, const QSet<qint64>& gone) {
  // The replaced sources' rows are taken out, grouped by source (in word order
  // within each), trimmed to what is not stored yet, and merged back.
  std::vector<WordIndex::LocationRow> replaced;
  std::erase_if(rows, [&](const WordIndex::LocationRow& row) {
    if (!m_replaced.contains(row[1])) return false;
    replaced.push_back(row);
    return true;
  });
  std::stable_sort(
      replaced.begin(), replaced.end(),
      [](const WordIndex::LocationRow& a, const WordIndex::LocationRow& b) { return a[1] < b[1]; });
  std::vector<qint64> sources(m_replaced.begin(), m_replaced.end());
  std::sort(sources.begin(), sources.end());
  std::vector<WordIndex::LocationRow> added;
  auto from = replaced.begin();
  for (const qint64 source : sources) {
    auto to = std::find_if(from, replaced.end(), [source](const auto& row) { return row[1] != source; });
    std::vector<WordIndex::LocationRow> own(from, to);
    from = to;
    if (gone.contains(source)) continue;
    if (!m_wordIndex.RetainSourceLocations(source, own)) return false;
    added.insert(added.end(), own.begin(), own.end());
  }
  std::sort(added.begin(), added.end());
  const size_t kept = rows.size();
  rows.insert(rows.end(), added.begin(), added.end());
  std::inplace_merge(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(kept), rows.end());
  return true;
}

void IndexWriter::CommitBatch() {
  if (!m_wordIndex.IsOpen()) {
    m_rows.clear();
    m_rowSources.clear();
    m_replaced.clear();
    m_inBatch = false;
    return;
  }
  WriteRows();
  if (!m_inBatch) return;
  m_inBatch = false;
  // A batch is never rolled back: a failed commit leaves the engine to undo it,
  // and the sources in it are indexed again because their rows went with it. The
  // ids of words added in it went too, and the sources it added.
  if (!m_wordIndex.Commit()) {
    LogWriteFailure();
    ClearWordCache();
    LoadSources();
  }
}

void IndexWriter::MarkNeverIndexed(const QString& source, const QString& table) {
  // No row changed is no failure when the source is gone meanwhile.
  if (!m_wordIndex.SetSourceLastUpdated(source, table, NeverIndexed()) &&
      m_wordIndex.GetSourceId(source, table) != -1)
    LogWriteFailure();
}

void IndexWriter::Interrupt() {
  if (!m_currentSource.isEmpty() && m_wordIndex.IsOpen()) MarkNeverIndexed(m_currentSource, m_currentTable);
  m_currentSource.clear();
  m_currentTable.clear();
  m_currentNew = false;
  m_currentFailed = false;
  CommitBatch();
}

int IndexWriter::PruneSourcesUnder(const QString& dir) {
  CommitBatch();
  return m_wordIndex.IsOpen() ? m_wordIndex.PruneSources(dir) : 0;
}

void IndexWriter::LogWriteFailure() {
  // Without this line a full disk would pass unnoticed in the index log: the
  // files' own messages all look fine, and their words are simply not there.
  m_log.LogMessage(
      QStringLiteral("ERROR: the word index could not be written: ") + m_wordIndex.LastError().message(),
      kIndexLog);
}

qint64 IndexWriter::IdOfText(const QString& word) {
  bool added = false;
  const int slot = m_wordTexts.Intern(word, &added);
  if (added) m_wordTextIds.push_back(kUnknown);
  qint64& id = m_wordTextIds[static_cast<size_t>(slot)];
  if (id == kUnknown) {
    // A word not met in this creation yet is added (or, when stored already, found)
    // with the batch.
    id = kPendingBase - static_cast<qint64>(m_newWords.size());
    m_newWords.push_back(word);
  }
  return id;
}

void IndexWriter::ClearWordCache() {
  m_wordTexts.clear();
  m_wordTextIds.clear();
  m_keyIds.clear();
  m_newWords.clear();
}

void IndexWriter::AddWords(std::span<const QString> words, std::span<const int> keys, quint64 vocabulary,
                           qint64 sourceId, qint64 field, qint64 record) {
  std::vector<qint64>* keyIds = keys.empty() ? nullptr : &m_keyIds[vocabulary];
  for (size_t i = 0; i < words.size(); ++i) {
    const int key = keyIds ? keys[i] : -1;
    qint64 id = kUnknown;
    if (key >= 0) {
      if (static_cast<size_t>(key) >= keyIds->size())
        keyIds->resize(static_cast<size_t>(key) + 1024, kUnknown);
      qint64& known = (*keyIds)[static_cast<size_t>(key)];
      if (known == kUnknown) known = IdOfText(words[i]);
      id = known;
    } else {
      id = IdOfText(words[i]);
    }
    m_rows.push_back({id, sourceId, field, record});
  }
  if (!words.empty()) m_rowSources.insert(sourceId);
  if (m_rows.size() >= kMaxHeldRows) WriteRows();
}

QHash<QString, SourceRecord> IndexWriter::FileSources() const {
  QHash<QString, SourceRecord> files;
  const std::vector<SourceRecord>& sources = m_wordIndex.Sources();
  files.reserve(static_cast<qsizetype>(sources.size()));
  for (const SourceRecord& record : sources)
    if (record.here && record.tableName == kFileTableName) files.insert(record.source, record);
  return files;
}

void IndexWriter::CheckIndexWordsVersion() {
  if (!m_wordIndex.IsOpen()) return;
  const int version = m_wordIndex.IndexWordsVersion();
  if (version < 0 || version >= kIndexWordsVersion) return;
  const bool hadSources = m_wordIndex.SourceCount() > 0;
  if (!m_wordIndex.SetIndexWordsVersion(kIndexWordsVersion, NeverIndexed())) {
    LogWriteFailure();
    return;
  }
  if (hadSources)
    m_log.LogMessage(
        QStringLiteral("The word index was built by an earlier version that made words differently: "
                       "every source is indexed again."),
        kIndexLog);
}

void IndexWriter::LoadSources() {
  if (m_wordIndex.IsOpen() && !m_wordIndex.LoadSources())
    m_log.LogMessage(
        QStringLiteral("ERROR: the word index could not be read: ") + m_wordIndex.LastError().message(),
        kIndexLog);
}

}  // namespace tavik
