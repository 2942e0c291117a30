// How document indexing reads a file's text: which reading a file gets, lines
// taken five at a time into chunks, and the index words of each chunk that are new
// to the document. The walk's own reading and the reader ahead of it (the
// prefetcher) both use these, so they cannot disagree about a single word.
#pragma once

#include "common/result.h"
#include "indexer/convert/text_line_reader.h"
#include "text/word_extraction.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

namespace tavik {

// A file's reading: plain text as it is, an HTML page as its text (its markup
// left out), or a document converted to text by the conversion service.
enum class Reading { PlainText, Html, Converted };

// Plain for names ending in .txt or .lnk, HTML for .htm and .html (each with at
// most one more character, by EndsWithExtension), converted otherwise; without a
// converter everything is read as it is (HTML still as its text).
Reading ChooseReading(const QString& path, bool converterAvailable);

inline constexpr int kLinesPerChunk = 5;

// Lines of a text, five at a time. A line ends at CR, CR LF or a lone LF; each
// line enters its chunk after one blank, so "read" counts the blanks and not the
// line ends.
class ChunkReader {
 public:
  // A text file, streamed whatever its size; PlainText and Html readings of path,
  // or (with Utf8) the conversion service's work file.
  Status Open(const QString& path, Reading reading);
  Status OpenWorkFile(const QString& path);
  // A text held in memory.
  void OpenText(QString text);

  // Bytes of the text as a work file holds it: the file's size when streamed,
  // the UTF-8 length of a text in memory.
  qint64 Size() const { return m_size; }
  // The next chunk; false at the end of the text or on a read error (status()).
  bool NextChunk(QString& chunk);
  const Status& status() const { return m_streamed ? m_file.status() : m_status; }

 private:
  bool NextLine(QString& line);

  TextLineReader m_file;
  bool m_streamed = false;
  QString m_text;
  qsizetype m_pos = 0;
  qint64 m_size = 0;
  Status m_status;
};

// The index words of a document's chunks, each word (by its exact spelling) only
// the first time the document yields it: a word stands once at a file's location
// however often it occurs.
class NewWordFilter {
 public:
  explicit NewWordFilter(StopWordTest isStopWord) : m_isStopWord(std::move(isStopWord)) {}
  // Appends the chunk's new words to out, in order.
  void Take(QStringView chunk, QStringList& out);

 private:
  StopWordTest m_isStopWord;
  QSet<QString> m_seen;
  QStringList m_scratch;
};

// A document's chunks read ahead: what the walk would have got chunk by chunk.
struct PreparedChunk {
  qint64 read = 0;         // the read counter after this chunk
  qsizetype wordsEnd = 0;  // the chunk's new words end here in `words`
};

struct PreparedText {
  QDateTime modified;  // of the file when it was read
  Status openStatus;   // not ok: the text could not be opened; nothing else is set
  qint64 size = 0;
  std::vector<PreparedChunk> chunks;
  QStringList words;
  Status endStatus;    // after the last chunk: ok at the end of the text, else why reading stopped
  qsizetype Bytes() const;  // memory held, roughly
};

// Reads all of reader into out. Stops early (endStatus Aborted) when *stop turns true.
void PrepareText(ChunkReader& reader, NewWordFilter& filter, PreparedText& out, const std::atomic<bool>* stop);

// Bytes the UTF-8 form of text takes.
qint64 Utf8Length(QStringView text);

}  // namespace tavik
