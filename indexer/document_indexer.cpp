// IndexFile and its reading; see document_indexer.h. The text comes either from
// the reader ahead of the walk or from a reader made here: the chunks, words and
// progress lines are the same, only the thread that split them differs.
#include "indexer/document_indexer.h"

#include <QFile>
#include <memory>
#include <optional>
#include <span>

#include "common/directory_listing.h"
#include "common/native_files.h"
#include "indexer/convert/conversion_service.h"
#include "indexer/index_progress.h"
#include "indexer/text_chunks.h"
#include "indexer/text_prefetcher.h"
#include "storage/records.h"

namespace tavik {
namespace {

// A document's chunks with their new words, read now or replayed from the reader
// ahead.
class ChunkFeed {
 public:
  ChunkFeed(ChunkReader& reader, Vocabulary& vocabulary)
      : m_reader(&reader), m_filter(std::in_place, vocabulary), m_vocabulary(vocabulary.serial()) {}
  explicit ChunkFeed(std::shared_ptr<const PreparedText> prepared)
      : m_prepared(std::move(prepared)), m_vocabulary(m_prepared->vocabulary) {}

  qint64 Size() const { return m_prepared ? m_prepared->size : m_reader->Size(); }
  quint64 vocabulary() const { return m_vocabulary; }

  // The next chunk's read counter and new words; false at the end or on a read error.
  bool Next(qint64& read, std::span<const QString>& words, std::span<const int>& keys) {
    if (m_prepared) {
      if (m_next >= m_prepared->chunks.size()) return false;
      const PreparedChunk& c = m_prepared->chunks[m_next++];
      const auto count = static_cast<size_t>(c.wordsEnd - m_wordsBegin);
      read = c.read;
      words = std::span<const QString>(m_prepared->words.constData() + m_wordsBegin, count);
      keys = std::span<const int>(m_prepared->keys.data() + m_wordsBegin, count);
      m_wordsBegin = c.wordsEnd;
      return true;
    }
    if (!m_reader->NextChunk(m_chunk)) return false;
    m_read += m_chunk.size();
    read = m_read;
    m_words.clear();
    m_keys.clear();
    m_filter->Take(m_chunk, m_words, m_keys);
    words = std::span<const QString>(m_words.constData(), static_cast<size_t>(m_words.size()));
    keys = std::span<const int>(m_keys);
    return true;
  }

  Status status() const { return m_prepared ? m_prepared->endStatus : m_reader->status(); }

 private:
  ChunkReader* m_reader = nullptr;
  std::shared_ptr<const PreparedText> m_prepared;
  size_t m_next = 0;
  qsizetype m_wordsBegin = 0;
  std::optional<NewWordFilter> m_filter;
  quint64 m_vocabulary;
  QString m_chunk;
  QStringList m_words;
  std::vector<int> m_keys;
  qint64 m_read = 0;
};

}  // namespace

bool DocumentIndexer::IndexFile(const QString& path) {
  m_ctx.Log(QStringLiteral("Searching : ") + path);
  const std::optional<FileStamp> stamp = FileStampOf(path);
  if (!stamp) {
    // Gone or unreadable since the directory was listed: no source row is made.
    m_ctx.Log(kFailedToCreateIndex);
    ++m_ctx.tally.failed;
    return false;
  }
  m_ctx.writer.BeginSource();
  bool changed = false;
  if (!m_ctx.writer.AddOrUpdateSource(path, kFileTableName, stamp->modified, changed, stamp->size)) {
    m_ctx.Log(kFailedToAddSource);
    ++m_ctx.tally.failed;
    return false;
  }
  if (!changed) {
    m_ctx.Log(kNoNeedToUpdate);
    ++m_ctx.tally.unchanged;
    return true;
  }
  m_ctx.writer.DeleteSourceLocations(path, kFileTableName);
  const Outcome outcome = ReadAndIndex(path, stamp->modified);
  const bool complete = outcome == Outcome::Complete;
  m_ctx.writer.EndSource(path, kFileTableName, complete);
  if (outcome == Outcome::Failed) ++m_ctx.tally.failed;
  if (outcome == Outcome::Complete || outcome == Outcome::Empty) ++m_ctx.tally.indexed;
  return complete;
}

DocumentIndexer::Outcome DocumentIndexer::ReadAndIndex(const QString& path, const QDateTime& modified) {
  LogSink& log = m_ctx.log;
  const Reading reading = ChooseReading(path, m_converter.IsWordAvailable());
  ChunkReader reader;
  std::unique_ptr<ChunkFeed> feed;
  std::optional<ConvertedDocument> document;
  QString workFile;

  // Read ahead (a text, or a document converted by a worker) or read here.
  std::shared_ptr<const PreparedText> prepared =
      m_prefetcher ? m_prefetcher->Take(path, reading, modified) : nullptr;
  if (prepared && !prepared->openStatus.ok()) {
    m_ctx.Log(kFailedToCreateIndex);
    return Outcome::Failed;
  }
  if (prepared) {
    feed = std::make_unique<ChunkFeed>(std::move(prepared));
  } else if (reading != Reading::Converted) {
    if (!reader.Open(path, reading).ok()) {
      m_ctx.Log(kFailedToCreateIndex);
      return Outcome::Failed;
    }
    feed = std::make_unique<ChunkFeed>(reader, *m_ctx.vocabulary);
  } else {
    // From here on a failing step is passed over; the result stays false.
    Result<ConvertedDocument> opened = m_converter.OpenDocument(path);
    if (!opened) {
      // Passed over, but named: a refused document (a zip bomb, a broken file, a
      // format without a reader) must not look like an empty one.
      m_ctx.Log(FilePassedOverWarning(path, opened.status()));
      return Outcome::Failed;
    }
    document = std::move(*opened);
    workFile = m_converter.TextWorkFile();
    // A text that cannot be saved or read back reads as empty, so the document
    // counts as not indexed and is tried again; the log says why.
    Status converted = m_converter.SaveAsText(*document, workFile);
    if (converted.ok()) converted = reader.OpenWorkFile(workFile);
    if (!converted.ok()) m_ctx.Log(FilePassedOverWarning(path, converted));
    feed = std::make_unique<ChunkFeed>(reader, *m_ctx.vocabulary);
  }
  log.ProgressStart(kIndexLog);
  log.ProgressShow(ProgressText(0), kIndexLog);

  Outcome result = Outcome::Empty;
  bool readFailed = false;
  const qint64 size = feed->Size();
  if (size > 0) {
    result = Outcome::Failed;
    bool changed = false;
    qint64 sourceId = -1;
    // Only makes sure the row is there (a handler run meanwhile may have deleted it).
    if (!m_ctx.writer.AddOrUpdateSource(path, kFileTableName, QDateTime(), changed)) {
      m_ctx.Log(kFailedToAddSource);
    } else if ((sourceId = m_ctx.writer.GetSourceId(path, kFileTableName)) < 0) {
      m_ctx.Log(kFailedToGetSourceId);
    } else {
      qint64 read = 0;
      std::span<const QString> words;
      std::span<const int> keys;
      bool aborted = false;
      while (feed->Next(read, words, keys)) {
        if (m_ctx.IndexAborted()) {
          aborted = true;
          break;
        }
        m_ctx.writer.AddWords(words, keys, feed->vocabulary(), sourceId, 0, 0);
        log.ProgressShow(ProgressText(RoundHalfEven(double(read) / double(size) * 100.0)), kIndexLog);
      }
      readFailed = !aborted && !feed->status().ok();
      result = aborted ? Outcome::Aborted : readFailed ? Outcome::Failed : Outcome::Complete;
    }
  }

  if (document) m_converter.CloseDocument(*document);
  if (readFailed && reading != Reading::Converted) {
    // A plain reading that breaks off is a failure of the whole file.
    m_ctx.Log(kFailedToCreateIndex);
    return Outcome::Failed;
  }
  if (!workFile.isEmpty()) RemoveFile(workFile);
  log.ProgressShow(kProgressCompleted, kIndexLog);
  return result;
}

}  // namespace tavik
