// The scripted chooser's option parsing and answers.
#include "thesaurus/scripted_synonym_chooser.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/testsupport/test_support.h"

namespace tavik {
namespace {

TEST(ScriptedSynonymChooser, ParsesOptionsAndAnswersWordFirst) {
  ScriptedSynonymChooser chooser;
  // " business firm " is trimmed and the empty item between ",," is dropped, so house gets exactly
  // three synonyms.
  EXPECT_TRUE(chooser.DefineFromOption(QStringLiteral("house=firm, business firm ,,home")).ok());
  EXPECT_TRUE(chooser.DefineFromOption(QStringLiteral("card=")).ok());
  EXPECT_TRUE(chooser.DefineFromOption(QStringLiteral("x=a=b")).ok());  // only the first "=" splits
  // Each bad option fails one of two ways: no "=" at all ("house", the empty string), or a word
  // that is empty after trimming ("=firm", " =firm").
  for (const char* bad : {"house", "=firm", " =firm", ""}) {
    const Status status = chooser.DefineFromOption(QString::fromLatin1(bad));
    EXPECT_FALSE(status.ok()) << bad;
    EXPECT_EQ(status.kind(), ErrorKind::Invalid);
  }
  // Five words in one call; "table" was never defined and "House" differs in case from the defined
  // "house", so both stand alone.
  const QList<QStringList> lists =
      chooser.ChooseSynonyms({QStringLiteral("house"), QStringLiteral("card"), QStringLiteral("x"),
                              QStringLiteral("table"), QStringLiteral("House")});
  ASSERT_EQ(lists.size(), 5);
  EXPECT_EQ(lists[0], QStringList({"house", "firm", "business firm", "home"}));
  EXPECT_EQ(lists[1], QStringList({"card"}));
  EXPECT_EQ(lists[2], QStringList({"x", "a=b"}));
  EXPECT_EQ(lists[3], QStringList({"table"}));
  EXPECT_EQ(lists[4], QStringList({"House"}));
  // Calls counts calls, not words: five words asked in one call give 1.
  EXPECT_EQ(chooser.Calls(), 1);
}

TEST(ScriptedSynonymChooser, LaterDefinitionReplacesEarlier) {
  ScriptedSynonymChooser chooser;
  chooser.Define(QStringLiteral("house"), {QStringLiteral("home")});
  chooser.Define(QStringLiteral("house"), {QStringLiteral("firm")});
  // value(0) reads the list of the single word asked; only the second definition's "firm" follows
  // the word.
  EXPECT_EQ(chooser.ChooseSynonyms({QStringLiteral("house")}).value(0), QStringList({"house", "firm"}));
}

}  // namespace
}  // namespace tavik
