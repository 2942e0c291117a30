// Turning text into index words: written words split at blanks and punctuation,
// Porter stems, numbers, stop words and over-long words dropped. Indexing, queries,
// phrase tests and highlighting all use the same pipeline, so a typed word and a
// stored word always meet.
// Word lists are 0-based QStringLists; positions are never narrower than qsizetype,
// so texts of any length are split in full.
#pragma once

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <functional>
#include <type_traits>

namespace tavik {

inline constexpr int kPunctuationTableSize = 28;
// Words longer than this are not stemmed (returned as given).
inline constexpr qsizetype kMaxStemLength = 200;
// Index words longer than this are dropped.
inline constexpr qsizetype kMaxIndexWordLength = 30;

using PunctuationTable = std::array<QChar, kPunctuationTableSize>;

// The punctuation characters in their fixed order ("<" and ">" appear twice; the
// colon, double quote, "=", "\", "|" and back quote are not punctuation). Besides
// these, every character with a code from 0 to 31 counts as punctuation.
PunctuationTable BuildPunctuationTable();

// True for one character of the table or a code from 0 to 31.
bool IsPunctuationChar(QChar c);
// True when the text contains any punctuation character.
bool IsPunctuation(QStringView text);
// The text with every punctuation character replaced by a blank, then with blanks
// trimmed from both ends; inner punctuation stays as an inner blank ("don't" ->
// "don t").
QString BlankPunctuation(QStringView text);

// The number of non-empty pieces between separators (exact character comparison).
qsizetype CountTokens(QStringView text, QChar separator = u' ');
// The non-empty pieces in order; separators in a row, at the start or at the end
// produce no empty entries. An empty text gives an empty list.
QStringList Tokenize(QStringView text, QChar separator = u' ');

// The Porter stem of the word. Words over kMaxStemLength characters come back
// unchanged; otherwise a NUL character ends the word (what follows is dropped). Letter case
// does not change the stem: the word is stemmed in lower case and the stem takes
// the case of the word position by position (WIDGETS -> WIDGET, Houses -> House).
// Punctuation is part of the word here, so "running," has no suffix to strip:
// the pipeline below trims a word before stemming it.
// Never fails: without a stemmer the word comes back as given.
QString Stem(QStringView word);
// Replaces every entry by its stem.
void StemList(QStringList& words);

// True when an ordinary string-to-number conversion accepts the text: optional
// outer blanks, an optional sign, digits with at most one decimal point (at least
// one digit), an optional exponent (e or E, optional sign, digits). Empty is not.
bool IsNumber(QStringView text);

// Answers whether a word is a stop word (the stop-word store, or a fake in tests).
using StopWordTest = std::function<bool(const QString&)>;

// The version of the index-word pipeline below. A word index built by an earlier
// version holds words that no query makes any more, so its sources are read again.
inline constexpr int kIndexWordsVersion = 3;

namespace detail {
inline constexpr PunctuationTable kPunctuation = {u'\'', u';', u',', u'.', u'#', u'(', u')', u'&', u'^', u'%',
                                                  u'$',  u'@', u'!', u'~', u'<', u'>', u'?', u'+', u'*', u'/',
                                                  u'_',  u'-', u'<', u'>', u'[', u']', u'{', u'}'};
// The punctuation table and the control characters, by ASCII code.
inline constexpr std::array<bool, 128> kAsciiPunctuation = [] {
  std::array<bool, 128> table{};
  for (int c = 0; c < 32; ++c) table[c] = true;
  for (QChar c : kPunctuation) table[c.unicode()] = true;
  return table;
}();
// Beyond the punctuation table, what splits words: the blank, and every other
// ASCII character that is neither a letter nor a digit ("key=value", "memory\\n",
// "`code`|pipe", "c:function::"): a word written next to any of them is found.
inline constexpr std::array<bool, 128> kAsciiWordSeparator = [] {
  std::array<bool, 128> table = kAsciiPunctuation;
  for (char c : {' ', '"', ':', '=', '\\', '`', '|', '\x7f'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();
bool IsWideWordSeparator(char16_t c);
}  // namespace detail

// True for a character that ends a written word: a blank, a punctuation character,
// any other ASCII symbol, and beyond ASCII every space, dash, bracket and
// quotation mark (a typographic apostrophe splits "don’t" as the typewriter one
// splits "don't").
inline bool IsWordSeparator(QChar c) {
  const char16_t u = c.unicode();
  return u < 128 ? detail::kAsciiWordSeparator[u] : detail::IsWideWordSeparator(u);
}

// The written word inside a piece: what is neither a letter, a digit nor a
// combining mark is trimmed from both ends ("word:" -> word, "«word»" -> word);
// inner characters stay.
QStringView TrimToWord(QStringView piece);

namespace detail {
// A blank, a control character or a space of any script: what separates tokens.
inline bool IsTokenBreak(QChar c) {
  const char16_t u = c.unicode();
  return u <= u' ' || (u >= 128 && c.isSpace());
}
// True when the token, stripped of punctuation at its ends, is a number ("3.5%",
// "(1999),", "1e-5", "$5.00"): splitting it first would leave pieces like "1e".
bool IsNumberToken(QStringView token);
}  // namespace detail

// Calls f(word, start) for every written word of the text, in order: the text is
// cut into tokens at blanks (a token that is a number as a whole gives nothing),
// each token into pieces at punctuation and the other word separators, and each
// piece is trimmed to its word (TrimToWord); empty ones are left out. `start` is
// the word's position in the text. An f that returns bool stops the walk by
// returning false.
template <typename F>
void ForEachWrittenWord(QStringView text, F&& f) {
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    while (i < n && detail::IsTokenBreak(text[i])) ++i;
    qsizetype end = i;
    while (end < n && !detail::IsTokenBreak(text[end])) ++end;
    if (end > i && detail::IsNumberToken(text.sliced(i, end - i))) {
      i = end;
      continue;
    }
    while (i < end) {
      while (i < end && IsWordSeparator(text[i])) ++i;
      const qsizetype begin = i;
      while (i < end && !IsWordSeparator(text[i])) ++i;
      if (i == begin) continue;
      const QStringView piece = text.sliced(begin, i - begin);
      const QStringView word = TrimToWord(piece);
      if (word.isEmpty()) continue;
      if constexpr (std::is_same_v<std::invoke_result_t<F, QStringView, qsizetype>, bool>) {
        if (!f(word, begin + (word.data() - piece.data()))) return;
      } else {
        f(word, begin + (word.data() - piece.data()));
      }
    }
  }
}

// The index word of one written word into `out`: its stem (Stem), kept unless it is
// a number, a stop word, or longer than kMaxIndexWordLength. False when dropped.
bool IndexWordOf(QStringView written, const StopWordTest& isStopWord, QString& out);

// The index-word pipeline, the one way text becomes words for indexing, queries,
// phrase tests and highlighting: the text's written words (ForEachWrittenWord), each
// stemmed whatever its letter case, numbers, stop words and over-long words
// dropped. "memories." -> memori; "real-time" -> real, time; "3.5%" -> nothing.
// Kept words keep their letter case and their order; an empty isStopWord treats no
// word as a stop word.
QStringList IndexWords(QStringView text, const StopWordTest& isStopWord);
// The same, appending to words (lets a caller reuse one list across chunks).
void AppendIndexWords(QStringView text, const StopWordTest& isStopWord, QStringList& words);

// The written words of the text that give an index word, not stemmed: what a
// query asks for, as the word-sense dialog shows it; Stem of each is its index word.
QStringList IndexableWords(QStringView text, const StopWordTest& isStopWord);

// One index word of a text and the written word it comes from.
struct IndexWordPlace {
  QString word;          // the index word
  qsizetype start = 0;   // where the written word starts in the text
  qsizetype length = 0;  // the written word's length ("houses" for the word "hous")
};

// IndexWordOf, remembered per written word: a text's words repeat, and a stem and
// a stop-word test cost far more than a lookup. Bounded: past maxWords distinct
// written words the rest are worked out each time.
class IndexWordMemo {
 public:
  explicit IndexWordMemo(StopWordTest isStopWord, qsizetype maxWords = 100'000)
      : m_isStopWord(std::move(isStopWord)), m_maxWords(maxWords) {}
  bool IndexWordOf(QStringView written, QString& out);

 private:
  StopWordTest m_isStopWord;
  qsizetype m_maxWords;
  QHash<QString, QString> m_words;  // written word -> its index word, "" when dropped
};

// Calls f(place) for every index word of the text whose written word starts at or
// after `from`, in order; f returns false to stop. The words are cut as a walk from
// the start of the text cuts them (a `from` inside a word never makes its rest a
// word), and places are positions in the whole text.
void ForEachIndexWord(QStringView text, qsizetype from, IndexWordMemo& memo,
                      const std::function<bool(const IndexWordPlace&)>& f);

// Whether two index words are the same word: letter case does not count, as in the
// word index.
bool SameIndexWord(QStringView a, QStringView b);

}  // namespace tavik
