// The sense captions: number, wrapped description, synonym line.
#include "thesaurus/sense_caption.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>

#include "common/testsupport/test_support.h"

namespace tavik {
namespace {

TEST(SenseCaption, NumberDescriptionAndSynonyms) {
  const WordSense firm{QStringLiteral("the members of a business organization that owns or operates one or "
                                      "more establishments; \"he worked for a brokerage house\""),
                       2,
                       {QStringLiteral("firm"), QStringLiteral("business firm")}};
  // The description is longer than 80 characters, so it breaks after "more " (the first line keeps
  // its trailing blank) and the continuation starts with the five-blank indent.
  EXPECT_EQ(SenseCaption(2, firm),
            QStringLiteral(" 2. the members of a business organization that owns or operates one or more \n"
                           "     establishments; \"he worked for a brokerage house\"\n"
                           "     (i.e., firm , business firm )"));
}

TEST(SenseCaption, EdgesOfTheParts) {
  struct Case {
    int number;
    WordSense sense;
    QString expected;
  } cases[] = {
      {12, {QStringLiteral("a short gloss"), 12, {}}, QStringLiteral(" 12. a short gloss\n     (i.e., )")},
      {1,
       {QStringLiteral("a gloss"), 1, {QStringLiteral("one")}},
       QStringLiteral(" 1. a gloss\n     (i.e., one )")},
      // A one-word description gets the line break in front, as wrapping does.
      {3, {QStringLiteral("gloss"), 3, {}}, QStringLiteral(" 3. \n     gloss\n     (i.e., )")},
      {4,
       {QString(), 4, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
       QStringLiteral(" 4. \n     (i.e., a , b , c )")},
  };
  // The number is streamed into the failure message so a failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(SenseCaption(c.number, c.sense), c.expected) << c.number;
}

TEST(SenseCaption, DescriptionLinesStayWithinTheWidth) {
  QString description;
  // Sixty words of six or seven characters are far longer than 80, so the description wraps over
  // several lines.
  for (int i = 0; i < 60; ++i) description += QStringLiteral("word%1 ").arg(i);
  const QStringList lines = SenseCaption(7, {description.trimmed(), 7, {}}).split(u'\n');
  ASSERT_GT(lines.size(), 4);
  for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].startsWith(QLatin1String(kSenseIndent))) << lines[i].toStdString();
    EXPECT_LE(lines[i].size(), 5 + kSenseDescriptionWidth + 1) << lines[i].toStdString();
  }
}

}  // namespace
}  // namespace tavik
