// ReformatText's wrapping rules, including the quirks callers see (a leading
// separator before a lone word, no length test for the last word).
#include "text/reformat_text.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>

#include "common/testsupport/test_support.h"

namespace tavik {
namespace {

TEST(ReformatText, WrapsAtBlanksByTheRules) {
  struct Case {
    const char* text;
    qsizetype n;
    const char* expected;
  } cases[] = {
      // Two words fit in 5 (2 + 1 + 2); the last word is never measured.
      {"aa bb cc dd", 5, "aa bb |cc dd"},
      {"aa bb cc ddddddddd", 5, "aa bb |cc ddddddddd"},
      // One word without a blank gets the separator in front of it.
      {"word", 80, "|word"},
      {"", 80, ""},
      {"    ", 80, ""},
      // Runs of blanks collapse; leading and trailing blanks vanish but a trailing
      // blank leaves the last word's own blank.
      {"  aa   bb  ", 80, "aa bb "},
      {"aa bb ", 80, "aa bb "},
      // Line + word may equal n exactly (the blank after the word is not counted).
      {"abcd ef gh", 4, "abcd |ef gh"},
      {"abc de fg hi", 6, "abc de |fg hi"},
      // A word longer than n stands alone; as the first word it follows an empty line.
      {"abcdefgh ij kl", 5, "|abcdefgh |ij kl"},
      {"ab abcdefgh ij kl", 5, "ab |abcdefgh |ij kl"},
      // Line ends inside the text are not blanks.
      {"aa\nbb cc dd", 3, "|aa\nbb |cc dd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReformatText(QString::fromUtf8(c.text), c.n, QStringLiteral("|")),
              QString::fromUtf8(c.expected))
        << "text \"" << c.text << "\" at " << c.n;
  }
}

TEST(ReformatText, UsesTheWholeSeparator) {
  EXPECT_EQ(ReformatText(QStringLiteral("one two three four"), 8, QStringLiteral("\r\n     ")),
            QStringLiteral("one two \r\n     three four"));
  EXPECT_EQ(ReformatText(QStringLiteral("lone"), 8, QStringLiteral("\r\n")), QStringLiteral("\r\nlone"));
}

TEST(ReformatText, CountsCharactersNotBytes) {
  // Four two-letter words with accents fit in 5 as their ASCII twins do.
  EXPECT_EQ(ReformatText(QStringLiteral("éé àà üü ïï"), 5, QStringLiteral("|")),
            QStringLiteral("éé àà |üü ïï"));
}

TEST(ReformatText, LongTextStaysWhole) {
  QString text;
  for (int i = 0; i < 50000; ++i) text += QStringLiteral("word ");
  const QString wrapped = ReformatText(text, 65, QStringLiteral("\n"));
  EXPECT_EQ(wrapped.count(QStringLiteral("word")), 50000);
  for (const QString& line : wrapped.split(u'\n')) EXPECT_LE(line.size(), 66);
}

TEST(WrapLines, KeepsTheTextsLinesAndWrapsEachAtTheWidth) {
  struct Case {
    const char* text;
    qsizetype width;
    const char* expected;  // lines joined by "|"
  } cases[] = {
      // Every kind of line end ends a line; one word alone is just that word.
      {"one\r\ntwo\nthree\rfour", 10, "one|two|three|four"},
      {"word", 10, "word"},
      {"a\xe2\x80\xa8"
       "b\xe2\x80\xa9"
       "c",
       10, "a|b|c"},
      // A line breaks at its last blank within the width (a blank right at the
      // width still fits the line before it); blanks at the break go.
      {"aa bb cc dd", 5, "aa bb|cc dd"},
      {"aa bb   cc dd", 6, "aa bb|cc dd"},
      {"abcde fg", 5, "abcde|fg"},
      // A word longer than the width is cut, also after an indent.
      {"abcdefghijk lm", 4, "abcd|efgh|ijk|lm"},
      {"    abcdefgh", 6, "    ab|cdefgh"},
      // Indents and inner blanks stay; tabs go to the next multiple of 8.
      {"  x  y", 10, "  x  y"},
      {"a\tb", 20, "a       b"},
      // Empty lines stay, trailing blanks and trailing empty lines go.
      {"a\n\nb  \n\n", 10, "a||b"},
      {"", 10, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapLines(QString::fromUtf8(c.text), c.width).join(u'|'), QString::fromUtf8(c.expected))
        << "text \"" << c.text << "\" at " << c.width;
  }
}

}  // namespace
}  // namespace tavik
