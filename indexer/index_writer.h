// The indexer's one door to the word index: the source steps of indexing, word
// ids (remembered for the whole index creation, since words are never removed),
// locations, and the batches they are written in.
//
// A batch is one transaction holding many whole sources. Their location rows, and
// the words new to the index, are gathered in memory and written when the batch is
// committed: the new words sorted by spelling, then the rows sorted by word, so
// both indexes are swept in order instead of written at random. The batch is
// committed between sources, never in the middle of one, and never rolled back.
// A changed source's stored locations are not deleted when it is read again but
// compared with its new ones as the batch is written: only the words it lost are
// deleted and only those it gained are added, so touching a file costs about its
// own rows rather than a sweep of the location table's indexes. A source's old
// and new locations thus change in one transaction, and a batch cut short by an
// abort keeps what was finished. Rows gathered for a source that
// is deleted meanwhile (by a handler that ran while events were processed, which
// reloads the sources afterwards) are dropped, and so are those of a source whose
// locations are deleted again before the commit.
//
// This header names the word index only by a forward declaration, so table
// indexing can include it beside the table readers.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <span>
#include <vector>

#include "indexer/string_table.h"
#include "storage/records.h"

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
  // events were processed), or when it may only be read: nothing more can be written.
  bool IsOpen() const;
  // When IsOpen is false: the word index's reason, or "" when it is closed.
  QString WhyNotWritable() const;

  // The source steps, as WordIndex answers them.
  bool AddOrUpdateSource(const QString& source, const QString& table, const QDateTime& modified,
                         bool& changed, qint64 size = -1);
  qint64 GetSourceId(const QString& source, const QString& table);
  void DeleteSourceLocations(const QString& source, const QString& table);

  // Brackets the writes of one source. BeginSource opens a batch when none is open.
  // EndSource with complete == false marks the source as never indexed (it was
  // stopped by an abort, a failure or an empty text), so the next index creation
  // indexes it again; a batch that has grown to kBatchRows rows is committed.
  void BeginSource();
  void EndSource(const QString& source, const QString& table, bool complete);
  // Writes the gathered rows and commits the open batch, if any.
  void CommitBatch();
  // Ends the batch now, from the middle of a source (the program is closing and
  // its stores with it, before the walk can unwind): the source under way is
  // marked as never indexed, and everything else is committed as it stands.
  void Interrupt();
  // Commits the batch, then drops the sources at or below dir (ending in "/") that
  // are definitely gone. The number dropped.
  int PruneSourcesUnder(const QString& dir);

  // Records each word at (sourceId, field, record), adding words new to the index.
  // keys, when not empty, are the words' keys in the vocabulary with that serial
  // (negative: none), which spares looking the text up. A word that can be neither
  // found nor added when the batch is written is logged as "ERROR: failed to save
  // word -> <w>." to the index log, and its locations are dropped.
  void AddWords(std::span<const QString> words, std::span<const int> keys, quint64 vocabulary,
                qint64 sourceId, qint64 field, qint64 record);
  // Forgets remembered word ids (at the start of every index creation).
  void ClearWordCache();
  // An index whose words were made by earlier rules holds words no query makes any
  // more: every source is marked never indexed, so this and later creations read
  // each one again, and the index log says why. Saved queries and results stay.
  void CheckIndexWordsVersion();

  // Every file source, by path: what a reader ahead of the walk needs to skip
  // files that are up to date.
  QHash<QString, SourceRecord> FileSources() const;
  void LoadSources();

  // Rows after which EndSource commits the batch, and after which rows are written
  // (sorted, uncommitted) even in the middle of a source, bounding the memory held.
  static constexpr size_t kBatchRows = size_t(1) << 18;
  static constexpr size_t kMaxHeldRows = size_t(1) << 20;

 private:
  // Word ids as held here: >= 0 a stored word, kUnknown not looked at yet, and
  // kPendingBase - i the i-th word of m_newWords, to be added with the batch.
  static constexpr qint64 kUnknown = -1;
  static constexpr qint64 kPendingBase = -2;
  struct Row {
    qint64 word, source, field, record;
    auto operator<=>(const Row&) const = default;
  };
  qint64 IdOfText(const QString& word);
  // False when a word could be neither added nor found.
  bool AddNewWords();
  void WriteRows();
  // Replaces the stored locations of the m_replaced sources among `rows` (sorted)
  // by theirs there, leaving in `rows` what is still to be inserted.
  bool ReplaceStored(std::vector<std::array<qint64, 4>>& rows, const QSet<qint64>& gone);
  void LogWriteFailure();
  // Sets the source's LastUpdated to the date that means never indexed.
  void MarkNeverIndexed(const QString& source, const QString& table);

  WordIndex& m_wordIndex;
  LogSink& m_log;
  StringTable m_wordTexts;  // spelling -> index into m_wordTextIds
  std::vector<qint64> m_wordTextIds;
  QHash<quint64, std::vector<qint64>> m_keyIds;  // vocabulary serial -> id per key
  std::vector<QString> m_newWords;               // words to add with the batch
  bool m_inBatch = false;
  // The source between a changed AddOrUpdateSource and its EndSource.
  QString m_currentSource, m_currentTable;
  bool m_currentNew = false;     // its row was made now: no locations are stored
  bool m_currentFailed = false;  // a write for the current source failed
  std::vector<Row> m_rows;       // gathered for the open batch
  QSet<qint64> m_rowSources;     // sources with gathered rows
  // Sources whose stored locations the gathered ones replace when written.
  QSet<qint64> m_replaced;
};

}  // namespace tavik
