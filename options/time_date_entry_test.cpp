/*
 * Tests the Time/Date Entry model: the month-first text it composes and the date Apply reads back
 * from it, how a 24-hour time loads into the 12-hour controls, and that Cancel returns to the
 * values last loaded.
 */
#include "options/time_date_entry.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

// kNow is the fallback for a text that does not read; no case here expects it, so getting it back
// would mean the composed text failed to parse.
const QDateTime kNow(QDate(2001, 2, 3), QTime(4, 5, 6));

TEST(TimeDateEntry, ComposesMonthFirstWithoutLeadingZeros) {
  TimeDateEntry e(QDate(2000, 3, 7));
  e.sldFilterHour_Change(9);
  e.sldFilterMinute_Change(5);
  e.optFilterTDAM = true;
  EXPECT_EQ(e.ComposeText(), QStringLiteral("3/7/2000 9:5:00 AM"));
  EXPECT_EQ(e.cmdTDOK_Click(kNow), QDateTime(QDate(2000, 3, 7), QTime(9, 5, 0)));
  EXPECT_EQ(e.lblFilterTDHour, QStringLiteral("9"));
  EXPECT_EQ(e.lblFilterTDMinute, QStringLiteral("5"));
}

TEST(TimeDateEntry, TwelveIsNoonWithAmOrPm) {
  TimeDateEntry e(QDate(2000, 1, 1));
  e.sldFilterHour_Change(12);
  e.sldFilterMinute_Change(0);
  for (bool am : {true, false}) {
    e.optFilterTDAM = am;
    e.optFilterTDPM = !am;
    // Both passes give noon, since ComposeText writes PM for an hour of 12 whichever option is on.
    EXPECT_EQ(e.cmdTDOK_Click(kNow), QDateTime(QDate(2000, 1, 1), QTime(12, 0))) << am;
  }
  // With neither option set ComposeText falls to PM, so hour 3 reads as 15:00.
  e.optFilterTDAM = e.optFilterTDPM = false;  // neither on: PM
  e.sldFilterHour_Change(3);
  EXPECT_EQ(e.cmdTDOK_Click(kNow), QDateTime(QDate(2000, 1, 1), QTime(15, 0)));
}

TEST(TimeDateEntry, SetDateLoadsTwelveHourClock) {
  struct Case {
    QTime time;
    int hour;
    bool pm;
  } const cases[] = {
      {QTime(15, 30), 3, true}, {QTime(12, 0), 12, true},  {QTime(0, 45), 12, false},
      {QTime(9, 5), 9, false},  {QTime(23, 59), 11, true},
  };
  for (const auto& c : cases) {
    TimeDateEntry e(QDate(2000, 1, 1));
    // The date differs from the constructor's, so the check shows SetDate replaces the calendar
    // day.
    e.SetDate(QDateTime(QDate(1999, 12, 31), c.time));
    EXPECT_EQ(e.CalendarFilterTD, QDate(1999, 12, 31));
    EXPECT_EQ(e.sldFilterHour, c.hour) << c.time.toString().toStdString();
    EXPECT_EQ(e.sldFilterMinute, c.time.minute());
    EXPECT_EQ(e.optFilterTDPM, c.pm);
    EXPECT_EQ(e.optFilterTDAM, !c.pm);
    EXPECT_EQ(e.lblFilterTDHour, QString::number(c.hour));
  }
}

TEST(TimeDateEntry, CancelReturnsToTheLoadedValues) {
  TimeDateEntry e(QDate(2000, 1, 1));
  e.SetDate(QDateTime(QDate(2000, 6, 5), QTime(15, 30)));
  // These edits bypass SetDate, so the snapshot still holds 2000-06-05 15:30 and Cancel must bring
  // back hour 3, minute 30 and PM.
  e.CalendarFilterTD = QDate(2010, 1, 1);
  e.sldFilterHour_Change(7);
  e.sldFilterMinute_Change(7);
  e.optFilterTDAM = true;
  e.optFilterTDPM = false;
  e.cmdTDCancel_Click();
  EXPECT_EQ(e.CalendarFilterTD, QDate(2000, 6, 5));
  EXPECT_EQ(e.sldFilterHour, 3);
  EXPECT_EQ(e.sldFilterMinute, 30);
  EXPECT_TRUE(e.optFilterTDPM);
  EXPECT_FALSE(e.optFilterTDAM);
  EXPECT_EQ(e.lblFilterTDMinute, QStringLiteral("30"));
}

}  // namespace
}  // namespace tavik
