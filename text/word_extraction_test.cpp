// Word extraction: tokenizing, punctuation, numbers, stemming and the index-word
// pipeline, with a set-based stop-word test standing in for the store.
#include "text/word_extraction.h"

#include <gtest/gtest.h>

#include <QSet>
#include <ostream>

#include "common/testsupport/test_support.h"

namespace tavik {
namespace {

// Joining the table checks count, order and content in one comparison; the expected 28 characters
// hold "<>" twice.
TEST(PunctuationTable, HasTheTwentyEightEntriesInOrder) {
  const PunctuationTable table = BuildPunctuationTable();
  QString joined;
  for (QChar c : table) joined += c;
  EXPECT_EQ(joined, QStringLiteral("';,.#()&^%$@!~<>?+*/_-<>[]{}"));
}

// Membership ignores that duplicate, and every control code below 32 also counts; the colon,
// double quote, equals sign, backslash, pipe, backtick, blank, letters, digits and DEL do not.
TEST(Punctuation, CharactersInAndOutOfTheTable) {
  for (QChar c : QStringLiteral("';,.#()&^%$@!~<>?+*/_-[]{}"))
    EXPECT_TRUE(IsPunctuationChar(c)) << int(c.unicode());
  for (int code = 0; code < 32; ++code) EXPECT_TRUE(IsPunctuationChar(QChar(code))) << code;
  for (QChar c : QStringLiteral(":\"=\\|` aZ9\x7f\u00e9\u2019"))
    EXPECT_FALSE(IsPunctuationChar(c)) << int(c.unicode());
  // IsPunctuation needs just one qualifying character, such as the comma or the tab; an empty
  // string has none.
  EXPECT_TRUE(IsPunctuation(u"abc,"));
  EXPECT_TRUE(IsPunctuation(u"a\tb"));
  EXPECT_FALSE(IsPunctuation(u"a:b"));
  EXPECT_FALSE(IsPunctuation(u""));
}

// Table characters become blanks and the ends are trimmed, so "(hello)," loses all three marks and
// "..." ends up empty, while ":" and "=" stay put.
TEST(BlankPunctuation, Cases) {
  struct Case {
    QString in, out;
  } cases[] = {
      {"(hello),", "hello"},
      {"don't", "don t"},
      {"a:b", "a:b"},
      {"a\tb", "a b"},
      {"line\nfeed\r", "line feed"},
      {QString("nul") + QChar(0) + "x", "nul x"},
      {"  padded  ", "padded"},
      {"...", ""},
      {"", ""},
      {"e=mc^2", "e=mc 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(BlankPunctuation(c.in), c.out) << c.in.toStdString();
}

// Runs of blanks make no empty pieces, and the tab is no separator by default, so "a\tb" stays
// whole; CountTokens must match the list's length in every case.
TEST(Tokenize, SplitsOnTheSeparatorWithoutEmptyPieces) {
  struct Case {
    QString text;
    QStringList words;
  } cases[] = {
      {"  two  words ", {"two", "words"}}, {"", {}}, {"   ", {}}, {"one", {"one"}}, {"a\tb c", {"a\tb", "c"}},
      {" x  y  z", {"x", "y", "z"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tokenize(c.text), c.words) << c.text.toStdString();
    EXPECT_EQ(CountTokens(c.text, u' '), c.words.size()) << c.text.toStdString();
  }
  EXPECT_EQ(Tokenize(u"a,b,,c,", u','), QStringList({"a", "b", "c"}));
}

// 32767 is the largest signed 16-bit value; blanking that index leaves 32767 x's before it and
// 7232 after, then "tail" and "end", for four words.
TEST(Tokenize, BlanksBeyondSixteenBitPositionsStillSplit) {
  // The old 16-bit positions gave up on such a text; every word must come back.
  QString text(40000, u'x');
  text += QStringLiteral(" tail end");
  text[32767] = u' ';
  const QStringList words = Tokenize(text);
  ASSERT_EQ(words.size(), 4);
  EXPECT_EQ(words[0].size(), 32767);
  EXPECT_EQ(words[2], "tail");
  EXPECT_EQ(CountTokens(text, u' '), 4);
}

// Whitespace may surround a number but not split it ("3 5"), a lone dot fails, an exponent needs
// digits on both sides, and hex, "inf", "nan", grouping, a double sign or a trailing "%" are
// refused.
TEST(IsNumber, WhatAStringToNumberConversionAccepts) {
  struct Case {
    const char16_t* text;
    bool number;
  } cases[] = {
      {u"1999", true}, {u"3.5", true},    {u" -3.5 ", true}, {u"+7", true},   {u".5", true},
      {u"5.", true},   {u"1e5", true},    {u"2.5E-3", true}, {u"007", true},  {u"", false},
      {u" ", false},   {u".", false},     {u"-", false},     {u"1e", false},  {u"e5", false},
      {u"3 5", false}, {u"1.2.3", false}, {u"3.5%", false},  {u"12a", false}, {u"0x1F", false},
      {u"inf", false}, {u"nan", false},   {u"1,000", false}, {u"+-1", false}, {u"\u0661", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsNumber(c.text), c.number) << QString::fromUtf16(c.text).toStdString();
}

// Stem keeps the case pattern: all capitals stay capitals, a capital initial stays, and accented
// letters survive; a trailing comma hides the suffix, and one letter or nothing passes unchanged.
TEST(Stem, PorterStemsKeepingTheCasePattern) {
  struct Case {
    QString word, stem;
  } cases[] = {
      {"running", "run"},
      {"houses", "hous"},
      {"ponies", "poni"},
      {"generalizations", "gener"},
      {"WIDGETS", "WIDGET"},
      {"Widgets", "Widget"},
      {"Running", "Run"},
      {"PONIES", "PONI"},
      {"CONNECTIONS", "CONNECT"},
      {"cafés", "café"},
      {"CAFÉS", "CAFÉ"},
      {"Running,", "Running,"},  // punctuation stays attached, so no suffix is seen
      {"x", "x"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Stem(c.word), c.stem) << c.word.toStdString();
}

// Stemming the capitalized or all-capital form must match the lower-case stem once case is evened
// out, so case never picks another suffix rule.
TEST(Stem, CaseNeverChangesTheStem) {
  for (const QString& w :
       {QString("generalization"), QString("hopeful"), QString("relational"), QString("agreed")}) {
    EXPECT_EQ(Stem(w.toUpper()), Stem(w).toUpper()) << w.toStdString();
    EXPECT_EQ(Stem(w.left(1).toUpper() + w.mid(1)).toLower(), Stem(w)) << w.toStdString();
  }
}

// Only the 199-character word is stemmed, so any length cutoff lies between 199 and 201
// characters; text after a NUL is dropped, so only "walking" is stemmed.
TEST(Stem, LongWordsAndNulCharacters) {
  const QString longWord = QString(199, u'a') + QStringLiteral("ss");  // 201 characters
  EXPECT_EQ(Stem(longWord), longWord);
  const QString limit = QString(196, u'a') + QStringLiteral("ing");  // 199 characters: stemmed
  EXPECT_NE(Stem(limit), limit);
  EXPECT_EQ(Stem(QString("walking") + QChar(0) + "tail"), "walk");
}

TEST(StemList, ReplacesEveryEntry) {
  QStringList words{"cats", "DOGS", "running"};
  StemList(words);
  EXPECT_EQ(words, QStringList({"cat", "DOG", "run"}));
}

// Stored and tested words are both lowered, so case is ignored; the lambda holds its own copy of
// the set, which outlives this function's local.
StopWordTest StopSet(std::initializer_list<const char*> words) {
  QSet<QString> set;
  for (const char* w : words) set.insert(QString::fromUtf8(w).toLower());
  return [set](const QString& w) { return set.contains(w.toLower()); };
}

// Stop words match in any case, repeats are kept ("Run", "run"), and a 31-letter word is dropped
// while a 30-letter one stays. Pieces that are numbers go too: "v1.2" keeps "v1" but not "2", and
// "x86_64" keeps "x86" but not "64".
TEST(IndexWords, Pipeline) {
  const StopWordTest stop = StopSet({"the", "and", "t", "s", "we", "old"});
  struct Case {
    QString text;
    QStringList words;
  } cases[] = {
      // A word is trimmed and split before it is stemmed, so punctuation never
      // hides its ending.
      {"Running, running", {"Run", "run"}},
      {"We keep old memories.", {"keep", "memori"}},
      {"real-time e-mail", {"real", "time", "e", "mail"}},
      {"O'Brien's", {"O", "Brien"}},  // "s" is a stop word here
      {"don't", {"don"}},             // and so is "t"
      // Numbers are dropped, also when punctuation splits them.
      {"1999 3.5 3.5% (1999), -42 1e-5 $5.00", {}},
      {"v1.2 version 2.6", {"v1", "version"}},
      {QString(31, u'a') + " " + QString(30, u'b'), {QString(30, u'b')}},
      {"The THE the And cats", {"cat"}},
      {"... ,,, ()", {}},
      // Every ASCII symbol splits words, the colon too: a word next to any of them
      // is found.
      {"a:b e=mc key: \"quoted\" `back` |pipe| \\path\\ memory\\n :ref:`memory` c:function::",
       {"a", "b", "e", "mc", "kei", "quot", "back", "pipe", "path", "memori", "n", "ref", "memori", "c",
        "function"}},
      {"WIDGETS widgets", {"WIDGET", "widget"}},
      {"tab\tseparated line\nfeed", {"tab", "separ", "line", "feed"}},
      // Typographic punctuation splits and trims like its typewriter forms.
      {"\u201cmemories\u201d \u00abhouses\u00bb don\u2019t word\u2014word \u2018quoted\u2019",
       {"memori", "hous", "don", "word", "word", "quot"}},
      {"non\u00a0breaking \u3010bracketed\u3011", {"non", "break", "bracket"}},
      // Letters of every script, digits inside words and combining marks stay.
      {"caf\u00e9s cafe\u0301 x86_64 \u6f22\u5b57", {"caf\u00e9", "cafe\u0301", "x86", "\u6f22\u5b57"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(IndexWords(c.text, stop), c.words) << c.text.toStdString();
}

// IndexableWords filters without stemming, so "The houses, of 2023" keeps only "houses" as
// written, and stemming such a list must reproduce IndexWords exactly.
TEST(IndexWords, AQueryMakesTheWordsTheIndexHolds) {
  // What a query asks for (the written words, stemmed later) gives the same index
  // words as the text it should find.
  const StopWordTest stop = StopSet({"the", "of"});
  for (const char* text : {"House of Cards!", "\"memories\",", "(real-time)", "O'Brien: e-mail"}) {
    QStringList stemmed = IndexableWords(QString::fromUtf8(text), stop);
    StemList(stemmed);
    EXPECT_EQ(stemmed, IndexWords(QString::fromUtf8(text), stop)) << text;
  }
  EXPECT_EQ(IndexableWords(u"The houses, of 2023", stop), QStringList({"houses"}));
}

// Each place pairs the stemmed word with the start and length of its written form, so "Hous" maps
// back to "Houses" without its quotes or comma.
TEST(IndexWords, PlacesNameTheWholeWrittenWord) {
  const QString text = QStringLiteral("  \"Houses\", real-time!");
  IndexWordMemo memo({});
  const auto places = [&](qsizetype from) {
    QStringList seen;
    ForEachIndexWord(text, from, memo, [&](const IndexWordPlace& p) {
      seen << p.word + QLatin1Char('=') + text.mid(p.start, p.length);
      return true;
    });
    return seen;
  };
  EXPECT_EQ(places(0), QStringList({"Hous=Houses", "real=real", "time=time"}));
  // From inside a word: its rest is no word, and places stay positions in the text.
  EXPECT_EQ(places(text.indexOf(u'o')), QStringList({"real=real", "time=time"}));
  EXPECT_EQ(places(text.indexOf(u'r')), QStringList({"real=real", "time=time"}));
  int calls = 0;
  // The callback returns true once and false on its second call, so only two of the three words
  // are visited.
  ForEachIndexWord(text, 0, memo, [&](const IndexWordPlace&) { return ++calls < 2; });
  EXPECT_EQ(calls, 2) << "false stops the walk";
  // SameIndexWord ignores case, accented capitals included, but does not equate a stem with a
  // longer word.
  EXPECT_TRUE(SameIndexWord(u"HOUS", u"hous"));
  EXPECT_TRUE(SameIndexWord(u"CAF\u00c9", u"caf\u00e9"));
  EXPECT_FALSE(SameIndexWord(u"hous", u"house"));
}

// An empty stop test lets "the" through, and new words follow the list's existing entries.
TEST(IndexWords, WithoutAStopTestKeepsStopWordsAndAppendsInOrder) {
  QStringList words{"first"};
  AppendIndexWords(u"the cats", {}, words);
  EXPECT_EQ(words, QStringList({"first", "the", "cat"}));
}

// "alpha " is six characters, so the loop stops at 40002: 6667 copies, plus "omega" for 6668
// words.
TEST(IndexWords, LongTextYieldsItsWordsBeyondSixteenBitPositions) {
  QString text;
  while (text.size() < 40000) text += QStringLiteral("alpha ");
  const qsizetype alphas = text.size() / 6;
  text += QStringLiteral("omega");
  const QStringList words = IndexWords(text, {});
  EXPECT_EQ(words.size(), alphas + 1);
  EXPECT_EQ(words.last(), "omega");
}

}  // namespace
}  // namespace tavik
