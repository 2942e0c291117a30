// Chunked reading of document text; see text_chunks.h.
#include "indexer/text_chunks.h"

#include "indexer/convert/html_text.h"
#include "options/extensions.h"

namespace tavik {

Reading ChooseReading(const QString& path, bool converterAvailable) {
  if (EndsWithExtension(path, QStringLiteral(".htm")) || EndsWithExtension(path, QStringLiteral(".html")))
    return Reading::Html;
  if (!converterAvailable || EndsWithExtension(path, QStringLiteral(".txt")) ||
      EndsWithExtension(path, QStringLiteral(".lnk")))
    return Reading::PlainText;
  return Reading::Converted;
}

qint64 Utf8Length(QStringView text) {
  qint64 n = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // A surrogate pair is one 4-byte character: 2 bytes for each half.
    n += u < 0x80 ? 1 : u < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
  }
  return n;
}

Status ChunkReader::Open(const QString& path, Reading reading) {
  if (reading == Reading::Html) {
    Result<QString> text = ReadHtmlFile(path);
    // The failure is kept in m_status as well as returned.
    if (!text) return m_status = text.status();
    // OpenText sets m_status to Ok, so an HTML page read into memory always returns Ok here.
    OpenText(std::move(*text));
    return m_status;
  }
  // Every reading other than Html streams from disk, so Size() is the file's byte count rather
  // than a length computed from decoded text.
  m_streamed = true;
  Status opened = m_file.Open(path, TextEncoding::Detect);
  m_size = m_file.fileSize();
  return opened;
}

Status ChunkReader::OpenWorkFile(const QString& path) {
  m_streamed = true;
  // The work file is opened as UTF-8 rather than detected.
  Status opened = m_file.Open(path, TextEncoding::Utf8);
  m_size = m_file.fileSize();
  return opened;
}

void ChunkReader::OpenText(QString text) {
  m_streamed = false;
  m_text = std::move(text);
  m_pos = 0;
  // Measuring the UTF-8 length makes an in-memory text report the size a UTF-8 work file of the
  // same text would have.
  m_size = Utf8Length(m_text);
  m_status = Status::Ok();
}

bool ChunkReader::NextLine(QString& line) {
  if (m_streamed) return m_file.ReadLine(line);
  const qsizetype n = m_text.size();
  if (m_pos >= n) return false;
  const char16_t* d = reinterpret_cast<const char16_t*>(m_text.constData());
  qsizetype i = m_pos;
  while (i < n && d[i] != u'\r' && d[i] != u'\n') ++i;
  line = QStringView(d + m_pos, i - m_pos).toString();
  // A CR followed by LF is one line end. For "1\r2\r\n3", the second line stops at the CR at index
  // 3, i moves to the LF at 4, and m_pos becomes 5.
  if (i < n && d[i] == u'\r' && i + 1 < n && d[i + 1] == u'\n') ++i;
  // When the text ends in a line end, m_pos reaches n and the next call returns false, so no empty
  // last line is produced.
  m_pos = i + 1;
  return true;
}

bool ChunkReader::NextChunk(QString& chunk) {
  chunk.clear();
  QString line;
  int lines = 0;
  // Empty lines count toward the five too. Lines "6", "", "8", "9", "10" give " 6  8 9 10".
  while (lines < kLinesPerChunk && NextLine(line)) {
    chunk += u' ';
    chunk += line;
    ++lines;
  }
  // The chunk was cleared first, so at the end the caller gets false and an empty chunk.
  return lines > 0;
}

namespace {
// Serials start at 1, so a PreparedText still holding its default vocabulary of 0 matches no
// vocabulary.
std::atomic<quint64> g_nextVocabulary{1};
}  // namespace

Vocabulary::Vocabulary(StopWordTest isStopWord, int maxTokens, int maxWords)
    : m_isStopWord(std::move(isStopWord)),
      m_maxTokens(maxTokens),
      m_maxWords(maxWords),
      m_serial(g_nextVocabulary.fetch_add(1)) {}

int Vocabulary::KeyOfWord(const QString& word, QString* unkeyed) {
  // Once m_maxWords is reached, words already known keep their keys and only new words come back
  // as kNoKey.
  if (m_wordKeys.size() >= m_maxWords) {
    const int found = m_wordKeys.Find(word);
    if (found >= 0) return found;
    *unkeyed = word;
    return kNoKey;
  }
  bool added = false;
  const int key = m_wordKeys.Intern(word, &added);
  // m_words and m_stamps grow only when a key is new, which keeps both indexable by key for Word
  // and FirstInDocument.
  if (added) {
    m_words.push_back(word);
    m_stamps.push_back(0);
  }
  return key;
}

int Vocabulary::WordOfToken(QStringView token, QString* unkeyed) {
  const quint32 hash = StringTable::Hash(token);
  // kHotTokens is a power of two, so the mask picks a slot. A slot holds the token key plus one,
  // so zero means empty.
  std::pair<quint32, int>& hot = m_hot[hash & (kHotTokens - 1)];
  if (hot.second > 0 && hot.first == hash && m_tokens.Text(hot.second - 1) == token) {
    const int word = m_tokenWords[static_cast<size_t>(hot.second - 1)];
    // A cached kNoKey falls through, because *unkeyed must be filled again for this call.
    if (word != kNoKey) return word;
  }
  const int known = m_tokens.Find(token, hash);
  if (known >= 0) hot = {hash, known + 1};
  if (known >= 0 && m_tokenWords[static_cast<size_t>(known)] != kNoKey)
    return m_tokenWords[static_cast<size_t>(known)];
  const int word = IndexWordOf(token, m_isStopWord, m_scratch) ? KeyOfWord(m_scratch, unkeyed) : kDropped;
  // Tokens beyond m_maxTokens are never stored, so each of their occurrences is stemmed and tested
  // again.
  if (known < 0 && m_tokens.size() < m_maxTokens) {
    hot = {hash, m_tokens.Intern(token, hash, nullptr) + 1};
    m_tokenWords.push_back(word);
  }
  return word;
}

void NewWordFilter::Take(QStringView chunk, QStringList& words, std::vector<int>& keys) {
  QString unkeyed;
  ForEachWrittenWord(chunk, [&](QStringView written, qsizetype) {
    const int key = m_vocabulary.WordOfToken(written, &unkeyed);
    // kDropped words are skipped. Keyed words pass only at their first occurrence in the document,
    // and unkeyed words pass every time.
    if (key >= 0 && m_vocabulary.FirstInDocument(key)) {
      words.append(m_vocabulary.Word(key));
      keys.push_back(key);
    } else if (key == Vocabulary::kNoKey) {
      words.append(unkeyed);
      keys.push_back(key);
    }
  });
}

qsizetype PreparedText::Bytes() const {
  qsizetype bytes = static_cast<qsizetype>(chunks.size() * sizeof(PreparedChunk) + keys.size() * sizeof(int));
  // Counts an estimated 32 bytes of string overhead plus two bytes per UTF-16 unit.
  for (const QString& w : words) bytes += 32 + w.size() * 2;
  return bytes;
}

void PrepareText(ChunkReader& reader, Vocabulary& vocabulary, PreparedText& out,
                 const std::atomic<bool>* stop) {
  NewWordFilter filter(vocabulary);
  out.vocabulary = vocabulary.serial();
  out.size = reader.Size();
  QString chunk;
  qint64 read = 0;
  while (reader.NextChunk(chunk)) {
    // The stop flag is tested before each chunk is taken in. An abort keeps the chunks already
    // prepared and sets endStatus only.
    if (stop && stop->load(std::memory_order_relaxed)) {
      out.endStatus = Status::Error(ErrorKind::Aborted, QStringLiteral("stopped"));
      return;
    }
    // Adds the chunk's length in UTF-16 units, including the blank before each line.
    read += chunk.size();
    filter.Take(chunk, out.words, out.keys);
    out.chunks.push_back({read, out.words.size()});
  }
  out.endStatus = reader.status();
}

}  // namespace tavik
