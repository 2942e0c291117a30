#include "options/schedule.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

Schedule Make(int period, const QDate& due, int hour) {
  Schedule s;
  s.SchedulePeriod = period;
  s.ScheduleHour = hour;
  s.SetDueDate(due);
  return s;
}

// Walks the schedule through `days` days from `from`, ticking every hour the
// way the timer does, and returns the moments at which it was due (one run per
// due hour: the schedule is reset right after the first due tick).
std::vector<QDateTime> RunFor(Schedule& s, const QDate& from, int days) {
  std::vector<QDateTime> runs;
  for (int d = 0; d < days; ++d) {
    const QDate date = from.addDays(d);
    for (int h = 0; h < 24; ++h)
      for (int tick = 0; tick < 3; ++tick) {
        if (!s.isScheduledUpdate()) continue;
        s.UpdateScheduleDate(date.day(), date.month(), date.year());
        if (s.isTime(h, date.day(), date.month(), date.year())) {
          runs.push_back(QDateTime(date, QTime(h, 0)));
          s.ResetSchedule();
        }
      }
  }
  return runs;
}

TEST(Schedule, IsTimeIsTheWholeChosenHourOfTheChosenDate) {
  const Schedule s = Make(kScheduleOnce, QDate(2000, 6, 5), 14);
  EXPECT_TRUE(s.isTime(14, 5, 6, 2000));
  EXPECT_FALSE(s.isTime(13, 5, 6, 2000));
  EXPECT_FALSE(s.isTime(14, 6, 6, 2000));
  EXPECT_FALSE(s.isTime(14, 5, 6, 2001));
  EXPECT_TRUE(Make(kScheduleOnce, QDate(2000, 6, 5), 0).isTime(0, 5, 6, 2000));
}

TEST(Schedule, OnceRunsOnceAndAPassedOnceNeverRuns) {
  Schedule once = Make(kScheduleOnce, QDate(2000, 6, 5), 14);
  EXPECT_EQ(RunFor(once, QDate(2000, 6, 1), 10),
            std::vector<QDateTime>{QDateTime(QDate(2000, 6, 5), QTime(14, 0))});
  EXPECT_FALSE(once.isScheduledUpdate());

  Schedule passed = Make(kScheduleOnce, QDate(2000, 6, 5), 14);
  EXPECT_TRUE(RunFor(passed, QDate(2000, 6, 6), 10).empty());
  EXPECT_TRUE(passed.isScheduledUpdate());
}

TEST(Schedule, RecurringPeriodsRunOncePerDueHour) {
  Schedule daily = Make(kScheduleDaily, QDate(2000, 6, 5), 14);
  const auto d = RunFor(daily, QDate(2000, 6, 5), 3);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[2], QDateTime(QDate(2000, 6, 7), QTime(14, 0)));

  Schedule weekly = Make(kScheduleWeekly, QDate(2000, 6, 5), 9);
  const auto w = RunFor(weekly, QDate(2000, 6, 1), 21);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].date(), QDate(2000, 6, 5));
  EXPECT_EQ(w[1].date(), QDate(2000, 6, 12));
  EXPECT_EQ(w[2].date(), QDate(2000, 6, 19));

  // The 31st runs on the last day of shorter months and returns to the 31st.
  Schedule monthly = Make(kScheduleMonthly, QDate(2000, 1, 31), 23);
  const auto m = RunFor(monthly, QDate(2000, 1, 1), 130);
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].date(), QDate(2000, 1, 31));
  EXPECT_EQ(m[1].date(), QDate(2000, 2, 29));
  EXPECT_EQ(m[2].date(), QDate(2000, 3, 31));
  EXPECT_EQ(m[3].date(), QDate(2000, 4, 30));
}

TEST(Schedule, ARecurringScheduleMissedOrSetInThePastCatchesUp) {
  // Daily for 5 June at 14:00, but nothing ticked until 9 June: the next run
  // is 9 June at 14:00, then the 10th.
  Schedule daily = Make(kScheduleDaily, QDate(2000, 6, 5), 14);
  const auto d = RunFor(daily, QDate(2000, 6, 9), 2);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0], QDateTime(QDate(2000, 6, 9), QTime(14, 0)));

  // Weekly keeps its weekday (Monday 5 June -> Monday 12 June).
  Schedule weekly = Make(kScheduleWeekly, QDate(2000, 6, 5), 14);
  weekly.UpdateScheduleDate(7, 6, 2000);
  EXPECT_EQ(weekly.DueDate(), QDate(2000, 6, 12));
  weekly.UpdateScheduleDate(12, 6, 2000);
  EXPECT_EQ(weekly.DueDate(), QDate(2000, 6, 12)) << "today itself is still due";

  // Monthly keeps its day: set for the 5th, first ticked on 20 June -> 5 July.
  Schedule monthly = Make(kScheduleMonthly, QDate(2000, 1, 5), 14);
  monthly.UpdateScheduleDate(20, 6, 2000);
  EXPECT_EQ(monthly.DueDate(), QDate(2000, 7, 5));
  monthly.UpdateScheduleDate(3, 8, 2000);
  EXPECT_EQ(monthly.DueDate(), QDate(2000, 8, 5));
}

}  // namespace
}  // namespace tavik
