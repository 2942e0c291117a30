// Due dates move in whole periods from the date chosen at Apply, so a weekly
// schedule stays on its weekday and a monthly one on its day of the month
// (the last day of a month that is too short for it).
#include "options/schedule.h"

#include <algorithm>

namespace tavik {

namespace {

QDate MonthlyDate(int year, int month, int dayOfMonth) {
  const QDate first(year, month, 1);
  return first.addDays(std::min(dayOfMonth, first.daysInMonth()) - 1);
}

}  // namespace

void Schedule::SetDueDate(const QDate& date) {
  ScheduleDay = date.day();
  ScheduleMonth = date.month();
  ScheduleYear = date.year();
  m_dayOfMonth = date.day();
}

QDate Schedule::NextAfter(const QDate& due) const {
  switch (SchedulePeriod) {
    case kScheduleDaily:
      return due.addDays(1);
    case kScheduleWeekly:
      return due.addDays(7);
    case kScheduleMonthly: {
      const QDate next = QDate(due.year(), due.month(), 1).addMonths(1);
      return MonthlyDate(next.year(), next.month(), m_dayOfMonth);
    }
    default:
      return due;
  }
}

void Schedule::UpdateScheduleDate(int day, int month, int year) {
  const QDate today(year, month, day);
  QDate due = DueDate();
  if (!today.isValid() || !due.isValid() || due >= today) return;
  switch (SchedulePeriod) {
    case kScheduleDaily:
      due = today;
      break;
    case kScheduleWeekly:
      due = due.addDays((due.daysTo(today) + 6) / 7 * 7);
      break;
    case kScheduleMonthly:
      due = MonthlyDate(today.year(), today.month(), m_dayOfMonth);
      if (due < today) due = NextAfter(due);
      break;
    default:
      return;  // Once, or no schedule: a date gone by stays gone by
  }
  ScheduleDay = due.day();
  ScheduleMonth = due.month();
  ScheduleYear = due.year();
}

bool Schedule::isTime(int hour, int day, int month, int year) const {
  return year == ScheduleYear && month == ScheduleMonth && day == ScheduleDay && hour == ScheduleHour;
}

void Schedule::ResetSchedule() {
  if (SchedulePeriod == kScheduleOnce) {
    SchedulePeriod = kNoSchedule;
    return;
  }
  const QDate due = DueDate();
  if (!due.isValid()) return;
  const QDate next = NextAfter(due);
  ScheduleDay = next.day();
  ScheduleMonth = next.month();
  ScheduleYear = next.year();
}

}  // namespace tavik
