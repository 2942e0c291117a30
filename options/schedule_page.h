// The "Schedule Update" tab: whether an update is scheduled, its period, hour
// and date. The period buttons and the hour slider take effect at once; the
// box and the date only at Apply.
// A presentation model: it keeps the dialog's control names.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include "options/schedule.h"

namespace tavik {

class SchedulePage {
 public:
  explicit SchedulePage(const QDate& today) : Calendar1(today) {}

  // Controls. The period buttons show Schedule.SchedulePeriod: 1 optOnce,
  // 2 optMonthly, 3 optWeekly, 4 optDaily, none for 0.
  bool chkSchedule = false;
  int Slider1 = 1;  // 0 to 23
  QDate Calendar1;
  QString lblHourOfDay() const { return QStringLiteral("Hour of Day : ") + QString::number(Slider1); }

  Schedule schedule;

  // The slider sets the scheduled hour at once.
  void Slider1_Change(int hour);
  // A period button sets the period at once (without Apply).
  void optPeriod_Click(int period) { schedule.SchedulePeriod = period; }

  // Apply's schedule step: unticked ends the schedule; ticked starts it from
  // `now` as Once unless a period was chosen. Hour and date come from the
  // slider and the calendar either way.
  void Apply(const QDateTime& now);

  struct Snapshot {
    bool chkSchedule = false;
    int slider = 1;
    QDate calendar;
    int period = kNoSchedule;
  };
  Snapshot Save() const { return {chkSchedule, Slider1, Calendar1, schedule.SchedulePeriod}; }
  // Box, slider (and with it the hour), calendar. The period is put back
  // separately, last of all the restored values.
  void Restore(const Snapshot& s);
};

}  // namespace tavik
