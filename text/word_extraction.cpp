// Tokenizer, stemmer and punctuation rules behind every index word. The hot path is
// AppendIndexWords: it reuses one stem buffer per call and one UTF-8 buffer per
// thread, so a token that is dropped costs no allocation and a kept one costs one.
// libstemmer handles are not thread-safe, hence one per thread.
#include "text/word_extraction.h"

#include <libstemmer.h>

#include <string>

namespace tavik {

namespace {

constexpr PunctuationTable kPunctuation = {u'\'', u';', u',', u'.', u'#', u'(', u')', u'&', u'^', u'%',
                                           u'$',  u'@', u'!', u'~', u'<', u'>', u'?', u'+', u'*', u'/',
                                           u'_',  u'-', u'<', u'>', u'[', u']', u'{', u'}'};

// Every punctuation character is ASCII, so one 128-entry table answers the test.
constexpr std::array<bool, 128> kIsPunctuation = [] {
  std::array<bool, 128> table{};
  for (int c = 0; c < 32; ++c) table[c] = true;
  for (QChar c : kPunctuation) table[c.unicode()] = true;
  return table;
}();

inline bool IsPunct(char16_t c) { return c < 128 && kIsPunctuation[c]; }
inline bool IsAsciiUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
inline bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool IsBlankForNumber(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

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
  thread_local ThreadStemmer stemmer;
  return stemmer;
}

// Gives the stem the case of the word at the same positions, so an all-capitals
// word stays in capitals and a capitalized one stays capitalized.
void RestoreCase(QStringView word, QString& stem) {
  QChar* d = stem.data();
  const qsizetype n = std::min(stem.size(), word.size());
  for (qsizetype i = 0; i < n; ++i)
    if (word[i].isUpper()) d[i] = d[i].toUpper();
}

// Stems into `out`, reusing its buffer when it is not shared.
void StemInto(QStringView word, QString& out) {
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
  for (qsizetype i = 0; i < n; ++i) {
    if (IsPunct(d[i].unicode())) d[i] = u' ';
    if (d[i] != u' ') {
      if (first == n) first = i;
      last = i;
    }
  }
  if (last < 0) {
    text.clear();
    return;
  }
  text.truncate(last + 1);
  if (first > 0) text.remove(0, first);
}

// The word with punctuation stripped from its ends only. The decimal point is
// punctuation, so blanking alone would turn "3.5" into "3 5" and let a decimal
// number through as a word; the number test looks at this form as well.
QStringView BareValue(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && (IsPunct(text[begin].unicode()) || text[begin] == u' ')) ++begin;
  while (end > begin && (IsPunct(text[end - 1].unicode()) || text[end - 1] == u' ')) --end;
  return text.sliced(begin, end - begin);
}

// Calls f(piece) for every non-empty piece between separators.
template <typename F>
void ForEachToken(QStringView text, QChar separator, F&& f) {
  qsizetype pos = 0;
  const qsizetype n = text.size();
  while (pos < n) {
    qsizetype next = text.indexOf(separator, pos);
    if (next < 0) next = n;
    if (next > pos) f(text.sliced(pos, next - pos));
    pos = next + 1;
  }
}

}  // namespace

PunctuationTable BuildPunctuationTable() { return kPunctuation; }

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
  auto at = [&](qsizetype k) { return k < n ? text[k].unicode() : u'\0'; };
  while (i < n && IsBlankForNumber(at(i))) ++i;
  if (at(i) == u'+' || at(i) == u'-') ++i;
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
    if (exponentDigits == 0) return false;
  }
  while (i < n && IsBlankForNumber(at(i))) ++i;
  return i == n;
}

void AppendIndexWords(QStringView text, const StopWordTest& isStopWord, QStringList& words) {
  QString word;
  ForEachToken(text, u' ', [&](QStringView token) {
    StemInto(token, word);
    // Covers IsNumber of the blanked word too: a blanked word can only be a number
    // when all its punctuation sat at the ends.
    const bool number = IsNumber(BareValue(word));
    BlankAndTrim(word);
    if (number || word.isEmpty() || word.size() > kMaxIndexWordLength) return;
    if (isStopWord && isStopWord(word)) return;
    words.append(word);
  });
}

QStringList IndexWords(QStringView text, const StopWordTest& isStopWord) {
  QStringList words;
  AppendIndexWords(text, isStopWord, words);
  return words;
}

}  // namespace tavik
