// The schedule tab's handlers; the schedule itself is in schedule.cpp.
#include "options/schedule_page.h"

#include <algorithm>

namespace tavik {

// Clamped, e.g. 30 becomes 23, then copied to the schedule at once.
void SchedulePage::Slider1_Change(int hour) {
  Slider1 = std::clamp(hour, 0, 23);
  schedule.ScheduleHour = Slider1;
}

void SchedulePage::Apply(const QDateTime& now) {
  if (!chkSchedule) {
    schedule.SchedulePeriod = kNoSchedule;
  } else {
    schedule.ScheduleBase = now;
    if (schedule.SchedulePeriod == kNoSchedule) schedule.SchedulePeriod = kScheduleOnce;
  }
  schedule.ScheduleHour = Slider1;
  // Runs when unticked too; it also takes the monthly day of the month from the calendar.
  schedule.SetDueDate(Calendar1);
}

void SchedulePage::Restore(const Snapshot& s) {
  chkSchedule = s.chkSchedule;
  // Via the handler, so the restored hour is clamped and reaches the schedule.
  Slider1_Change(s.slider);
  Calendar1 = s.calendar;
}

}  // namespace tavik
