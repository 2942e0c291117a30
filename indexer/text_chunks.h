// How document indexing reads a file's text: which reading a file gets, lines
// taken five at a time into chunks, and the index words of each chunk that are new
// to the document. The walk's own reading and the reader ahead of it (the
// prefetcher) both use these, so they cannot disagree about a single word.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <vector>

#include "common/result.h"
#include "indexer/convert/text_line_reader.h"
#include "indexer/string_table.h"
#include "text/word_extraction.h"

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

// The index words of written words, remembered: the pipeline of word_extraction.h
// makes at most one index word of one written word (and the stop words), so each
// distinct written word is stemmed and tested once per vocabulary. Every index word gets a dense key.
// One thread uses a vocabulary, for one document at a time.
class Vocabulary {
 public:
  // Past maxTokens distinct tokens new tokens are not remembered; past maxWords
  // distinct words a new word gets no key (kNoKey) and is passed on at every
  // occurrence. Both bound the memory a hostile text can take.
  explicit Vocabulary(StopWordTest isStopWord, int maxTokens = kMaxTokens, int maxWords = kMaxWords);
  Vocabulary(const Vocabulary&) = delete;
  Vocabulary& operator=(const Vocabulary&) = delete;

  // The key of the index word a written word (ForEachWrittenWord) gives, kDropped
  // when the pipeline drops it, kNoKey (with the word in *unkeyed) when the word
  // has no key.
  int WordOfToken(QStringView token, QString* unkeyed);
  const QString& Word(int key) const { return m_words[static_cast<size_t>(key)]; }
  // Unique among all vocabularies of the process: keys of two vocabularies are
  // never taken for each other.
  quint64 serial() const { return m_serial; }

  // Starts a document (or a table cell): FirstInDocument then answers true once
  // per key until the next start.
  void BeginDocument() {
    if (++m_document == 0) {  // wrapped: old stamps could match again
      std::fill(m_stamps.begin(), m_stamps.end(), 0u);
      m_document = 1;
    }
  }
  bool FirstInDocument(int key) {
    quint32& stamp = m_stamps[static_cast<size_t>(key)];
    if (stamp == m_document) return false;
    stamp = m_document;
    return true;
  }

  static constexpr int kDropped = -1;
  static constexpr int kNoKey = -2;
  static constexpr int kMaxTokens = 1'000'000;
  static constexpr int kMaxWords = 1'000'000;

 private:
  int KeyOfWord(const QString& word, QString* unkeyed);

  StopWordTest m_isStopWord;
  StringTable m_tokens;
  std::vector<int> m_tokenWords;  // token key -> word key, kDropped or kNoKey
  // The most frequent tokens answer from this small direct-mapped table, which
  // stays in the processor's cache: hash -> token key + 1 (0: empty).
  static constexpr size_t kHotTokens = 8192;
  std::vector<std::pair<quint32, int>> m_hot = std::vector<std::pair<quint32, int>>(kHotTokens);
  StringTable m_wordKeys;
  std::vector<QString> m_words;
  std::vector<quint32> m_stamps;
  quint32 m_document = 0;
  int m_maxTokens;
  int m_maxWords;
  quint64 m_serial;
  QString m_scratch;
};

// The index words of one document that are new to it, chunk by chunk: a word
// stands once at a file's location however often it occurs. Made per document.
class NewWordFilter {
 public:
  explicit NewWordFilter(Vocabulary& vocabulary) : m_vocabulary(vocabulary) { vocabulary.BeginDocument(); }
  // Appends the chunk's new words (and their keys); a word without a key is
  // appended at every occurrence, with kNoKey.
  void Take(QStringView chunk, QStringList& words, std::vector<int>& keys);

 private:
  Vocabulary& m_vocabulary;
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
  std::vector<int> keys;  // of the words, in the vocabulary below
  quint64 vocabulary = 0;
  Status endStatus;         // after the last chunk: ok at the end of the text, else why reading stopped
  qsizetype Bytes() const;  // memory held, roughly
};

// Reads all of reader into out. Stops early (endStatus Aborted) when *stop turns true.
void PrepareText(ChunkReader& reader, Vocabulary& vocabulary, PreparedText& out,
                 const std::atomic<bool>* stop);

// Bytes the UTF-8 form of text takes.
qint64 Utf8Length(QStringView text);

}  // namespace tavik
