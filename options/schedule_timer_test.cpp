/*
 * Drives ScheduleTimer with a fake clock, recording logs and an in-memory options store, ticking
 * every five seconds as the main window's timer does. The fixture ticks the box, picks 5 June 2000
 * and hour 14 and applies, which leaves a schedule that ends after one run; single tests switch it
 * to Daily. Each creation counts itself and holds IndexBusy while it checks that a nested tick
 * does nothing.
 */
#include "options/schedule_timer.h"

#include <gtest/gtest.h>

#include "common/testsupport/test_support.h"
#include "options/testsupport/options_fakes.h"

namespace tavik {
namespace {

const QString kStarted = QStringLiteral("Scheduled word index update in progress.");
const QString kDone = QStringLiteral("Scheduled word index update completed.");

class ScheduleTimerTest : public ::testing::Test {
 protected:
  ScheduleTimerTest() {
    // "Schedule An Update" ticked, no period chosen, 5 June 2000, slider at 14.
    options.InitFT();
    options.schedulePage().chkSchedule = true;
    options.schedulePage().Calendar1 = QDate(2000, 6, 5);
    options.Slider1_Change(14);
    options.cmdApply_Click();
  }
  // Ticks every 5 seconds from `from` for `seconds`.
  int TickFor(const QDateTime& from, int seconds) {
    int ran = 0;
    // Steps of 5 give seconds/5 ticks: 120 seconds from 13:59:00 tick up to 14:00:55.
    for (int s = 0; s < seconds; s += 5) {
      clock.now = from.addSecs(s);
      if (timer.Tick()) ++ran;
    }
    return ran;
  }

  SharedState state;
  test::FakeClock clock;
  test::RecordingLog log;
  test::RecordingLog optionsLog;
  test::MemoryOptionsStore store;
  // Options reads time from the fake clock and logs to optionsLog, so log holds only the timer's
  // two lines.
  Options options{state, optionsLog, clock, &store};
  Schedule& schedule = options.schedule();
  int creations = 0;
  std::function<void()> create = [this] {
    ++creations;
    state.IndexBusy = true;
    // Ticks arriving while the creation lets events run do nothing.
    EXPECT_FALSE(timer.Tick());
    state.IndexBusy = false;
  };
  // Declared after create, which it calls through this, so create is built before any tick.
  ScheduleTimer timer{options, state, log, [this] { create(); }};
};

TEST_F(ScheduleTimerTest, OnceStartsInTheDueHourLogsTwiceAndDoesNotRunAgain) {
  // Only the tick at 14:00:00 runs; the reset then ends the schedule.
  EXPECT_EQ(TickFor(QDateTime(QDate(2000, 6, 5), QTime(13, 59, 0)), 120), 1);
  EXPECT_EQ(creations, 1);
  EXPECT_EQ(log.Texts(kOutputLog), (QStringList{kStarted, kDone}));
  EXPECT_FALSE(schedule.isScheduledUpdate());
  EXPECT_EQ(TickFor(QDateTime(QDate(2000, 6, 5), QTime(14, 1, 0)), 3600), 0);
}

TEST_F(ScheduleTimerTest, AppliedInsideTheDueHourStartsAtTheNextTick) {
  EXPECT_EQ(TickFor(QDateTime(QDate(2000, 6, 5), QTime(14, 30, 0)), 5), 1);
}

TEST_F(ScheduleTimerTest, NothingHappensWhileAnIndexCreationRuns) {
  state.IndexBusy = true;
  // Tick returns before logging anything while IndexBusy is set.
  EXPECT_EQ(TickFor(QDateTime(QDate(2000, 6, 5), QTime(14, 0, 0)), 600), 0);
  EXPECT_TRUE(log.messages.empty());
  state.IndexBusy = false;  // the manual creation ended within the due hour
  // Two ticks, 14:10:00 and 14:10:05; the first runs and ends the schedule.
  EXPECT_EQ(TickFor(QDateTime(QDate(2000, 6, 5), QTime(14, 10, 0)), 10), 1);
}

TEST_F(ScheduleTimerTest, ATickNestedInTheAnnouncementStartsNoSecondRun) {
  // The first log line lets events run before the creation sets IndexBusy.
  struct NestingLog final : LogSink {
    ScheduleTimer* timer = nullptr;
    int nested = 0;
    void LogMessage(const QString&, int) override {
      // Both log lines tick here; each nested tick meets the run guard and returns false.
      if (timer && timer->Tick()) ++nested;
    }
    void ProgressStart(int) override {}
    void ProgressShow(const QString&, int) override {}
    void LogSeparator() override {}
    void ClearLog(int) override {}
  } nestingLog;
  // Daily, so the reset moves the due date on one day instead of ending the schedule.
  schedule.SchedulePeriod = kScheduleDaily;
  int runs = 0;
  ScheduleTimer nesting(options, state, nestingLog, [&] { ++runs; });
  nestingLog.timer = &nesting;
  clock.now = QDateTime(QDate(2000, 6, 5), QTime(14, 0, 0));
  EXPECT_TRUE(nesting.Tick());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(nestingLog.nested, 0);
  EXPECT_EQ(schedule.DueDate(), QDate(2000, 6, 6));
}

TEST_F(ScheduleTimerTest, DailyRunsOncePerDay) {
  schedule.SchedulePeriod = kScheduleDaily;
  for (int day = 0; day < 3; ++day)
    EXPECT_EQ(TickFor(QDateTime(QDate(2000, 6, 5 + day), QTime(13, 59, 0)), 2 * 3600), 1) << day;
  EXPECT_EQ(creations, 3);
}

}  // namespace
}  // namespace tavik
