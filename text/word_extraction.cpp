// Tokenizer, stemmer and punctuation rules behind every index word. The hot path is
// AppendIndexWords: it reuses one stem buffer per call and one UTF-8 buffer per
// thread, so a token that is dropped costs no allocation and a kept one costs one.
// libstemmer handles are not thread-safe, hence one per thread.
#include "text/word_extraction.h"

#include <libstemmer.h>

#include <algorithm>
#include <string>

namespace tavik {

namespace {

// The c < 128 test comes first so that the 128-entry table is never read past its end.
inline bool IsPunct(char16_t c) { return c < 128 && detail::kAsciiPunctuation[c]; }
inline bool IsAsciiUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
inline bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// The blank and codes 9 to 13 (tab, LF, VT, FF, CR) are what IsNumber accepts around a number.
inline bool IsBlankForNumber(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Owns one libstemmer handle and a byte buffer. If the handle cannot be made, ok() is false and
// StemInto returns words unstemmed.
class ThreadStemmer {
 public:
  ThreadStemmer() : m_stemmer(sb_stemmer_new("porter", "UTF_8")) {}
  ~ThreadStemmer() {
    if (m_stemmer) sb_stemmer_delete(m_stemmer);
  }
  ThreadStemmer(const ThreadStemmer&) = delete;
  ThreadStemmer& operator=(const ThreadStemmer&) = delete;

  bool ok() const { return m_stemmer != nullptr; }
  std::string& Buffer() { return m_buffer; }
  // Stems the lower-case UTF-8 word in Buffer(); false when the library fails.
  bool Run(const char*& stem, int& length) {
    const sb_symbol* out = sb_stemmer_stem(m_stemmer, reinterpret_cast<const sb_symbol*>(m_buffer.data()),
                                           static_cast<int>(m_buffer.size()));
    if (!out) return false;
    stem = reinterpret_cast<const char*>(out);
    length = sb_stemmer_length(m_stemmer);
    return true;
  }

 private:
  sb_stemmer* m_stemmer;
  std::string m_buffer;
};

ThreadStemmer& Stemmer() {
  // Made on first use in each thread and destroyed when that thread ends, so no handle is shared
  // across threads.
  thread_local ThreadStemmer stemmer;
  return stemmer;
}

// Gives the stem the case of the word at the same positions, so an all-capitals
// word stays in capitals and a capitalized one stays capitalized.
void RestoreCase(QStringView word, QString& stem) {
  QChar* d = stem.data();
  // Positions past the end of the shorter string keep their case. For example, "WIDGETS" stems to
  // "widget" and comes back as "WIDGET".
  const qsizetype n = std::min(stem.size(), word.size());
  for (qsizetype i = 0; i < n; ++i)
    if (word[i].isUpper()) d[i] = d[i].toUpper();
}

// Stems into `out`, reusing its buffer when it is not shared.
void StemInto(QStringView word, QString& out) {
  // Over-long words skip the NUL cut as well and come back exactly as given.
  if (word.size() > kMaxStemLength) {
    out = word.toString();
    return;
  }
  // The stem ends at the first NUL, like the word the stemmer sees.
  if (const qsizetype nul = word.indexOf(QChar(u'\0')); nul >= 0) word = word.left(nul);
  ThreadStemmer& stemmer = Stemmer();
  if (!stemmer.ok() || word.isEmpty()) {
    out = word.toString();
    return;
  }

  std::string& buffer = stemmer.Buffer();
  buffer.resize(static_cast<size_t>(word.size()));
  bool ascii = true;
  bool folded = false;
  // ASCII fast path: folds A to Z into the reused buffer byte by byte. folded records whether any
  // capital was seen, so RestoreCase runs only when it is needed.
  for (qsizetype i = 0; i < word.size(); ++i) {
    char16_t c = word[i].unicode();
    if (c >= 128) {
      ascii = false;
      break;
    }
    if (IsAsciiUpper(c)) {
      c = static_cast<char16_t>(c + (u'a' - u'A'));
      folded = true;
    }
    buffer[static_cast<size_t>(i)] = static_cast<char>(c);
  }
  // When any character is 128 or above, the whole word is lowercased by Qt and re-encoded as
  // UTF-8. This overwrites the bytes the ASCII loop already wrote.
  if (!ascii) {
    const QString lower = word.toString().toLower();
    folded = lower != word;
    const QByteArray utf8 = lower.toUtf8();
    buffer.assign(utf8.constData(), static_cast<size_t>(utf8.size()));
  }

  const char* stem = nullptr;
  int length = 0;
  if (!stemmer.Run(stem, length)) {
    out = word.toString();
    return;
  }
  // An all-ASCII word widens each stem byte straight to a QChar without UTF-8 decoding, reusing
  // out's storage.
  if (ascii) {
    out.resize(length);
    QChar* d = out.data();
    for (int i = 0; i < length; ++i) d[i] = QChar(static_cast<char16_t>(static_cast<unsigned char>(stem[i])));
  } else {
    out = QString::fromUtf8(stem, length);
  }
  if (folded) RestoreCase(word, out);
}

// Blanks punctuation and trims blanks, in place.
void BlankAndTrim(QString& text) {
  QChar* d = text.data();
  const qsizetype n = text.size();
  qsizetype first = n;
  qsizetype last = -1;
  // A single pass blanks punctuation and records the first and last non-blank characters. For
  // example, " (ab) " gives first 2 and last 3, and then "ab".
  for (qsizetype i = 0; i < n; ++i) {
    if (IsPunct(d[i].unicode())) d[i] = u' ';
    if (d[i] != u' ') {
      if (first == n) first = i;
      last = i;
    }
  }
  // Only blanks or punctuation: the result is empty.
  if (last < 0) {
    text.clear();
    return;
  }
  text.truncate(last + 1);
  if (first > 0) text.remove(0, first);
}

// Calls f(piece) for every non-empty piece between separators.
template <typename F>
void ForEachToken(QStringView text, QChar separator, F&& f) {
  qsizetype pos = 0;
  const qsizetype n = text.size();
  while (pos < n) {
    qsizetype next = text.indexOf(separator, pos);
    if (next < 0) next = n;
    // Separators in a row make next == pos, so no empty token is produced. "a  b" gives "a" and
    // "b".
    if (next > pos) f(text.sliced(pos, next - pos));
    pos = next + 1;
  }
}

}  // namespace

PunctuationTable BuildPunctuationTable() { return detail::kPunctuation; }

bool IsPunctuationChar(QChar c) { return IsPunct(c.unicode()); }

bool IsPunctuation(QStringView text) {
  for (QChar c : text)
    if (IsPunct(c.unicode())) return true;
  return false;
}

QString BlankPunctuation(QStringView text) {
  QString out = text.toString();
  BlankAndTrim(out);
  return out;
}

qsizetype CountTokens(QStringView text, QChar separator) {
  qsizetype n = 0;
  ForEachToken(text, separator, [&n](QStringView) { ++n; });
  return n;
}

// Counts first so that the list is reserved once at its exact size, then walks the text a second
// time.
QStringList Tokenize(QStringView text, QChar separator) {
  QStringList words;
  const qsizetype n = CountTokens(text, separator);
  if (n <= 0) return words;
  words.reserve(n);
  ForEachToken(text, separator, [&words](QStringView piece) { words.append(piece.toString()); });
  return words;
}

QString Stem(QStringView word) {
  QString out;
  StemInto(word, out);
  return out;
}

void StemList(QStringList& words) {
  for (QString& w : words) w = Stem(w);
}

bool IsNumber(QStringView text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  // at() gives NUL past the end. NUL is neither a digit, a sign, a point nor an e, so each test
  // below can read one place beyond the text.
  auto at = [&](qsizetype k) { return k < n ? text[k].unicode() : u'\0'; };
  while (i < n && IsBlankForNumber(at(i))) ++i;
  if (at(i) == u'+' || at(i) == u'-') ++i;
  // Digits on both sides of the point share one count: ".5" and "5." are numbers, "." is not.
  int digits = 0;
  while (IsAsciiDigit(at(i))) ++i, ++digits;
  if (at(i) == u'.') {
    ++i;
    while (IsAsciiDigit(at(i))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (at(i) == u'e' || at(i) == u'E') {
    ++i;
    if (at(i) == u'+' || at(i) == u'-') ++i;
    int exponentDigits = 0;
    while (IsAsciiDigit(at(i))) ++i, ++exponentDigits;
    // An e without digits makes the text no number: "1e" and "1e+" are false.
    if (exponentDigits == 0) return false;
  }
  while (i < n && IsBlankForNumber(at(i))) ++i;
  // Anything left over fails: "12a" is false, while " -3.5e+2 " is true.
  return i == n;
}

namespace detail {

// Outside ASCII, the Unicode category decides. Letters, digits, marks and other punctuation
// categories stay inside words.
bool IsWideWordSeparator(char16_t c) {
  switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
      return true;
    default:
      return false;
  }
}

bool IsNumberToken(QStringView token) {
  // Most tokens are words: only one that starts with a digit, a sign, a point or
  // another punctuation character can be a number.
  const char16_t first = token.front().unicode();
  // A quick reject: the first character must be an ASCII digit or a table punctuation character
  // ('+', '-', '.', '$', '(' and the others).
  if (first >= 128 || (!IsAsciiDigit(first) && !IsPunct(first))) return false;
  qsizetype begin = 0;
  qsizetype end = token.size();
  while (begin < end && IsPunct(token[begin].unicode()) && token[begin] != u'.') ++begin;
  while (end > begin && IsPunct(token[end - 1].unicode()) && token[end - 1] != u'.') --end;
  // A sign that was just stripped is put back, so "-5" is tested as -5. For "3.5%", stripping '%'
  // leaves 3.5.
  if (begin > 0 && (token[begin - 1] == u'-' || token[begin - 1] == u'+')) --begin;
  return IsNumber(token.sliced(begin, end - begin));
}

}  // namespace detail

namespace {

bool IsWordCodePoint(char32_t c) { return QChar::isLetterOrNumber(c) || QChar::isMark(c); }

// The code point that starts at i (forwards) or ends at i (backwards), with its
// length in UTF-16 units; a lone surrogate is no word character.
char32_t CodePointAt(QStringView text, qsizetype i, bool backwards, int& units) {
  const QChar c = text[i];
  units = 1;
  if (!backwards && c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    units = 2;
    return QChar::surrogateToUcs4(c, text[i + 1]);
  }
  if (backwards && c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) {
    units = 2;
    return QChar::surrogateToUcs4(text[i - 1], c);
  }
  // A lone surrogate gives 0, which is neither a letter nor a number, so TrimToWord trims it.
  return c.isSurrogate() ? 0 : c.unicode();
}

}  // namespace

QStringView TrimToWord(QStringView piece) {
  qsizetype begin = 0;
  qsizetype end = piece.size();
  int units = 1;
  while (begin < end) {
    const char16_t c = piece[begin].unicode();
    // ASCII is tested inline: c | 0x20 maps A to Z onto a to z. Other characters go through
    // CodePointAt, whose units lets the loop step over a whole surrogate pair.
    if (c < 128 ? (IsAsciiDigit(c) || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z'))
                : IsWordCodePoint(CodePointAt(piece, begin, false, units)))
      break;
    begin += c < 128 ? 1 : units;
  }
  while (end > begin) {
    const char16_t c = piece[end - 1].unicode();
    if (c < 128 ? (IsAsciiDigit(c) || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z'))
                : IsWordCodePoint(CodePointAt(piece, end - 1, true, units)))
      break;
    end -= c < 128 ? 1 : units;
  }
  return piece.sliced(begin, end - begin);
}

bool IndexWordOf(QStringView written, const StopWordTest& isStopWord, QString& out) {
  StemInto(written, out);
  // The tests apply to the stem, not the written word. In "ab-12" the piece "12" stems to "12" and
  // is dropped as a number. Length is also measured on the stem.
  if (out.isEmpty() || out.size() > kMaxIndexWordLength || IsNumber(out)) return false;
  // The stop test sees the stem with its case restored; an empty isStopWord drops nothing.
  return !(isStopWord && isStopWord(out));
}

void AppendIndexWords(QStringView text, const StopWordTest& isStopWord, QStringList& words) {
  // One word buffer serves every written word of the call.
  QString word;
  ForEachWrittenWord(text, [&](QStringView written, qsizetype) {
    if (IndexWordOf(written, isStopWord, word)) words.append(word);
  });
}

QStringList IndexWords(QStringView text, const StopWordTest& isStopWord) {
  QStringList words;
  AppendIndexWords(text, isStopWord, words);
  return words;
}

QStringList IndexableWords(QStringView text, const StopWordTest& isStopWord) {
  QStringList written;
  QString word;
  ForEachWrittenWord(text, [&](QStringView w, qsizetype) {
    // The written form is kept, not the stem; Stem of it gives the index word again.
    if (IndexWordOf(w, isStopWord, word)) written.append(w.toString());
  });
  return written;
}

bool IndexWordMemo::IndexWordOf(QStringView written, QString& out) {
  QString key = written.toString();
  if (const auto it = m_words.constFind(key); it != m_words.constEnd()) {
    out = *it;
    // A kept word is never empty (IndexWordOf rejects empty stems), so a cached "" means dropped.
    return !out.isEmpty();
  }
  const bool kept = tavik::IndexWordOf(written, m_isStopWord, out);
  // Once the cap is reached, nothing new is stored. Known words still hit the cache, and new ones
  // are worked out on every call.
  if (m_words.size() < m_maxWords) m_words.insert(key, kept ? out : QString());
  return kept;
}

void ForEachIndexWord(QStringView text, qsizetype from, IndexWordMemo& memo,
                      const std::function<bool(const IndexWordPlace&)>& f) {
  qsizetype begin = std::clamp<qsizetype>(from, 0, text.size());
  while (begin > 0 && !IsWordSeparator(text[begin - 1])) --begin;
  IndexWordPlace place;
  ForEachWrittenWord(text.sliced(begin), [&](QStringView written, qsizetype start) {
    // Returning true skips a word and keeps walking. f's own result is passed on, so its false
    // stops the walk.
    if (begin + start < from || !memo.IndexWordOf(written, place.word)) return true;
    place.start = begin + start;
    place.length = written.size();
    return f(place);
  });
}

// Qt's case-insensitive compare uses case folding, so "WIDGET" and "widget" are the same word.
bool SameIndexWord(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace tavik
