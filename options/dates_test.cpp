/*
 * Tests ParseMonthDayYear on the AM/PM rules and on dates that cannot exist. It then checks that a
 * caption from FormatGeneralDate reads back through ParseGeneralDate in several locales. Last, it
 * checks that the fixed initial caption reads in every locale, falling back to the month/day/year
 * form where the locale's format does not match.
 */
#include "options/dates.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

TEST(ParseMonthDayYear, ReadsTheComposedAndInitialTexts) {
  struct Case {
    const char* text;
    // An invalid QDateTime marks a text that must not read.
    QDateTime expected;  // invalid: does not read
  } const cases[] = {
      {"3/7/2000 9:5:00 AM", QDateTime(QDate(2000, 3, 7), QTime(9, 5, 0))},
      {"01/01/1972  12:00:00 PM", QDateTime(QDate(1972, 1, 1), QTime(12, 0, 0))},
      {"1/1/2000 12:00:00 AM", QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0))},
      {"12/31/1999 11:59:59 pm", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))},
      {"6/5/2000 14:30", QDateTime(QDate(2000, 6, 5), QTime(14, 30, 0))},
      {"6/5/2000", QDateTime(QDate(2000, 6, 5), QTime(0, 0, 0))},
      {"2/30/2000 1:00:00 AM", QDateTime()},  // no such day
      {"13/1/2000", QDateTime()},             // month first: no month 13
      {"1/1/2000 13:00:00 PM", QDateTime()},
      {"abc", QDateTime()},
      {"", QDateTime()},
  };
  for (const auto& c : cases) {
    const auto got = ParseMonthDayYear(QString::fromUtf8(c.text));
    if (c.expected.isValid()) {
      ASSERT_TRUE(got.has_value()) << c.text;
      EXPECT_EQ(*got, c.expected) << c.text;
    } else {
      EXPECT_FALSE(got.has_value()) << c.text;
    }
  }
}

// A label written in the general format must read back to the same second in
// every locale, including those whose short formats drop seconds or the century.
TEST(GeneralDate, RoundTripsToTheSecondInEveryLocale) {
  // The 5 seconds would be lost by a short time format without seconds, and hour 15 tests the
  // afternoon half in 12-hour locales.
  const QDateTime value(QDate(1972, 3, 7), QTime(15, 30, 5));
  for (const char* name : {"C", "en_US", "en_GB", "de_DE", "ja_JP"}) {
    const QLocale locale{QString::fromLatin1(name)};
    const QString text = FormatGeneralDate(value, locale);
    const auto back = ParseGeneralDate(text, locale);
    ASSERT_TRUE(back.has_value()) << name << ": " << text.toStdString();
    EXPECT_EQ(*back, value) << name << ": " << text.toStdString();
  }
}

TEST(GeneralDate, TheInitialCaptionsReadInAnyLocale) {
  for (const char* name : {"C", "en_US", "en_GB", "de_DE"}) {
    const QLocale locale{QString::fromLatin1(name)};
    // "12:00:00 PM" is noon, and the doubled blank must still read.
    EXPECT_EQ(ParseGeneralDate(QStringLiteral("01/01/1972  12:00:00 PM"), locale),
              QDateTime(QDate(1972, 1, 1), QTime(12, 0)))
        << name;
    // "tomorrow" fails both the locale's format and the month/day/year pattern, so nothing is
    // returned.
    EXPECT_FALSE(ParseGeneralDate(QStringLiteral("tomorrow"), locale).has_value()) << name;
  }
}

}  // namespace
}  // namespace tavik
