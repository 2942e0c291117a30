// The about box's texts.
#include "ui/about_text.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

TEST(AboutText, VersionLabelAndCaption) {
  EXPECT_EQ(VersionLabel().toStdString(), "Version 1.0.0");
  // Each part is printed as a plain decimal joined by dots, so a two-digit part such as 10 appears
  // in full.
  EXPECT_EQ(VersionLabel({2, 10, 3}).toStdString(), "Version 2.10.3");
  EXPECT_EQ(AboutCaption(QStringLiteral("Tavik")).toStdString(), "About Tavik");
}

TEST(AboutText, DescriptionKeepsItsTwoDoubleBlanks) {
  const QString d = QString::fromLatin1(kAboutDescription);
  // Exactly two double blanks are required. Adding or removing one changes the count, so the text
  // must be kept character for character.
  EXPECT_EQ(d.count(QStringLiteral("  ")), 2);
  EXPECT_TRUE(d.contains(QStringLiteral("document  retrieval")));
  EXPECT_TRUE(d.contains(QStringLiteral("queries.  Supports")));
  EXPECT_TRUE(d.endsWith(QStringLiteral("modifications of user queries.")));
}

}  // namespace
}  // namespace tavik
