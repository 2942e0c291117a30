// The schedule of automatic index updates: a period, an hour of the day and a
// due date. It lasts for the run only.
//
// States: no schedule (period 0) -> Apply with the box ticked -> scheduled
// (Once, Monthly, Weekly or Daily). The schedule is due during the whole of
// `hour` on the due date. After a run, Once ends (period 0); the others move
// the due date to the next day, week or month. A recurring schedule whose due
// date has gone by without a run (the program was busy or not asked) is moved
// to the first due date from today on, keeping its weekday or its day of the
// month; a Once schedule that has gone by is never due.
#pragma once

#include <QDate>
#include <QDateTime>

namespace tavik {

enum SchedulePeriodCode : int {
  kNoSchedule = 0,
  kScheduleOnce = 1,
  kScheduleMonthly = 2,
  kScheduleWeekly = 3,
  kScheduleDaily = 4,
};

class Schedule {
 public:
  int SchedulePeriod = kNoSchedule;
  int ScheduleHour = 1;  // 0 to 23
  int ScheduleDay = 1, ScheduleMonth = 1, ScheduleYear = 0;
  QDateTime ScheduleBase;  // the moment of the last Apply with the schedule on

  // Takes a new due date (the calendar's date at Apply); a monthly schedule
  // keeps its day of the month from this date even through shorter months.
  void SetDueDate(const QDate& date);
  QDate DueDate() const { return QDate(ScheduleYear, ScheduleMonth, ScheduleDay); }

  bool isScheduledUpdate() const { return SchedulePeriod != kNoSchedule; }
  // Called on every tick with today's date: moves a recurring schedule whose
  // due date lies before today to its first due date from today on.
  void UpdateScheduleDate(int day, int month, int year);
  // True exactly during the due hour of the due date.
  bool isTime(int hour, int day, int month, int year) const;
  // After a scheduled run: Once ends, the others move one period on.
  void ResetSchedule();

 private:
  QDate NextAfter(const QDate& due) const;
  int m_dayOfMonth = 1;
};

}  // namespace tavik
