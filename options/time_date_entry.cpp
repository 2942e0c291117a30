// AM/PM is decided from the hour itself rather than from a formatted text, so
// it does not depend on whether the locale writes a 12-hour clock.
#include "options/time_date_entry.h"

#include <algorithm>

#include "options/dates.h"

namespace tavik {

// Taking the snapshot here means a Cancel before any SetDate returns to today, hour 1, minute 0
// and neither AM nor PM.
TimeDateEntry::TimeDateEntry(const QDate& today) : CalendarFilterTD(today) { SaveOptions(); }

void TimeDateEntry::sldFilterHour_Change(int value) {
  // Clamping keeps the hour in the range ComposeText writes: 0 becomes 1, 13 becomes 12, and the
  // label shows the clamped value.
  sldFilterHour = std::clamp(value, 1, 12);
  lblFilterTDHour = QString::number(sldFilterHour);
}

void TimeDateEntry::sldFilterMinute_Change(int value) {
  sldFilterMinute = std::clamp(value, 0, 59);
  lblFilterTDMinute = QString::number(sldFilterMinute);
}

void TimeDateEntry::SetDate(const QDateTime& dateFilter) {
  if (dateFilter.date().isValid()) CalendarFilterTD = dateFilter.date();
  const int hour = dateFilter.time().hour();
  int h = hour;
  // Worked: 15:30 gives 3; 0:45 gives 0, which is then shown as 12.
  if (h > 12) h -= 12;
  if (h == 0) h = 12;
  sldFilterHour_Change(h);
  sldFilterMinute_Change(dateFilter.time().minute());
  // AM/PM comes from the 24-hour value, so 12:00 sets PM and 0:45 sets AM although both show an
  // hour of 12.
  optFilterTDPM = hour >= 12;
  optFilterTDAM = !optFilterTDPM;
  SaveOptions();
}

QString TimeDateEntry::ComposeText() const {
  const QString suffix = optFilterTDAM ? (sldFilterHour == 12 ? QStringLiteral("PM") : QStringLiteral("AM"))
                                       : QStringLiteral("PM");
  return QStringLiteral("%1/%2/%3 %4:%5:00 %6")
      .arg(CalendarFilterTD.month())
      .arg(CalendarFilterTD.day())
      .arg(CalendarFilterTD.year())
      .arg(sldFilterHour)
      .arg(sldFilterMinute)
      .arg(suffix);
}

QDateTime TimeDateEntry::cmdTDOK_Click(const QDateTime& now) {
  // The hour is read back from the composed text, so its PM rule decides it: 3 with neither option
  // on gives 15:00.
  const QDateTime value = ParseMonthDayYear(ComposeText()).value_or(now);
  SaveOptions();
  return value;
}

void TimeDateEntry::cmdTDCancel_Click() {
  // Going through the Change handlers also resets both labels to the snapshot's numbers.
  CalendarFilterTD = m_snapshot.calendar;
  sldFilterHour_Change(m_snapshot.hour);
  sldFilterMinute_Change(m_snapshot.minute);
  optFilterTDAM = m_snapshot.am;
  optFilterTDPM = m_snapshot.pm;
}

void TimeDateEntry::SaveOptions() {
  m_snapshot = {CalendarFilterTD, sldFilterHour, sldFilterMinute, optFilterTDAM, optFilterTDPM};
}

}  // namespace tavik
