// Turning text into index words: blank-separated tokens, Porter stems, punctuation
// blanked, numbers, stop words and over-long words dropped. Indexing and every
// query path use these same functions so a typed word and a stored word can meet.
// Word lists are 0-based QStringLists; positions are never narrower than qsizetype,
// so texts of any length are split in full.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <functional>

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
// Punctuation is part of the word here, so "running," has no suffix to strip.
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

// The index-word pipeline, in this order and no other: split on single blanks; for
// each token, stem it with its punctuation still attached, then blank the
// punctuation; drop the word when it is a number or a stop word, or when it is
// empty or longer than kMaxIndexWordLength. A number is recognised on the blanked
// word and also on the stem with punctuation stripped from its ends only, since the
// decimal point is punctuation ("3.5" and "3.5%" are dropped, not kept as "3 5").
// Kept words keep their letter case and their order; an empty isStopWord treats no
// word as a stop word.
QStringList IndexWords(QStringView text, const StopWordTest& isStopWord);
// The same, appending to words (lets a caller reuse one list across chunks).
void AppendIndexWords(QStringView text, const StopWordTest& isStopWord, QStringList& words);

}  // namespace tavik
