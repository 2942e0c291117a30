// The indexer's one door to the word index: the source steps of indexing, word
// ids (remembered for the whole index creation, since words are never removed),
// locations, and the batches they are written in. A batch is one transaction
// holding many whole sources; it is committed between sources, never in the
// middle of one, and never rolled back, so a source's old and new locations
// change together and an interrupted batch keeps what was finished.
//
// This header names the word index only by a forward declaration, so table
// indexing can include it beside the table readers.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <span>

namespace tavik {

class LogSink;
class WordIndex;

class IndexWriter {
 public:
  IndexWriter(WordIndex& wordIndex, LogSink& log);
  // Commits an open batch.
  ~IndexWriter();
  IndexWriter(const IndexWriter&) = delete;
  IndexWriter& operator=(const IndexWriter&) = delete;

  // False once the word index has been closed (say, by a shutdown that ran while
  // events were processed): nothing more can be written.
  bool IsOpen() const;

  // The source steps, as WordIndex answers them.
  bool AddOrUpdateSource(const QString& source, const QString& table, const QDateTime& modified, bool& changed);
  qint64 GetSourceId(const QString& source, const QString& table);
  void DeleteSourceLocations(const QString& source, const QString& table);

  // Brackets the writes of one source. BeginSource opens a batch when none is open.
  // EndSource with complete == false marks the source as never indexed (it was
  // stopped by an abort, a failure or an empty text), so the next index creation
  // indexes it again; a batch that has grown large enough is committed.
  void BeginSource();
  void EndSource(const QString& source, const QString& table, bool complete);
  // Commits the open batch, if any (end of a walk).
  void CommitBatch();

  // Writes each word at (sourceId, field, record), adding words new to the index.
  // A word whose id cannot be had is logged as "ERROR: failed to save word -> <w>."
  // to the index log. Returns how many location rows were written.
  qsizetype AddWords(std::span<const QString> words, qint64 sourceId, qint64 field, qint64 record);
  // The word's id, adding it when new; -1 when it can be neither found nor added.
  qint64 WordId(const QString& word);
  void ClearWordCache() { m_wordIds.clear(); }

  // The LastUpdated of every file source, by path: what a reader ahead of the walk
  // needs to skip files that are up to date.
  QHash<QString, QDateTime> FileSourcesIndexedAt() const;
  void LoadSources();

  // Batch size in location rows after which EndSource commits.
  static constexpr qsizetype kBatchRows = 256 * 1024;

 private:
  WordIndex& m_wordIndex;
  LogSink& m_log;
  QHash<QString, qint64> m_wordIds;  // exact spelling -> id
  bool m_inBatch = false;
  qsizetype m_batchRows = 0;
};

}  // namespace tavik
