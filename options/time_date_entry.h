// The values behind the "Time/Date Entry" dialog: a calendar date, an hour of
// 1 to 12, a minute and AM/PM, with the dialog's own snapshot for Cancel. The
// dialog exchanges its value with the options through the options' dateFilter.
// A presentation model: it keeps the dialog's control names.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tavik {

class TimeDateEntry {
 public:
  explicit TimeDateEntry(const QDate& today);

  // Controls.
  QDate CalendarFilterTD;
  int sldFilterHour = 1;    // 1 to 12
  int sldFilterMinute = 0;  // 0 to 59
  bool optFilterTDAM = false;
  bool optFilterTDPM = false;  // neither is on until a date is loaded
  QString lblFilterTDHour = QStringLiteral("01");
  QString lblFilterTDMinute = QStringLiteral("00");

  // Moving a slider shows its value as a plain number ("1", not "01").
  void sldFilterHour_Change(int value);
  void sldFilterMinute_Change(int value);

  // Loads the controls from `dateFilter`: hours 13 to 23 show as 1 to 11 with
  // PM, noon as 12 with PM, the hour after midnight as 12 with AM. Takes the
  // snapshot.
  void SetDate(const QDateTime& dateFilter);

  // "M/D/Y h:m:00 AM|PM" from the controls, numbers without leading zeros. With
  // AM on, an hour of 12 is written PM (noon); with AM off, PM.
  QString ComposeText() const;

  // Apply: the date and time the composed text denotes, read month first, or
  // `now` when it does not read. Takes the snapshot.
  QDateTime cmdTDOK_Click(const QDateTime& now);
  // Cancel: the controls go back to the snapshot; the caller keeps its value.
  void cmdTDCancel_Click();
  void SaveOptions();

 private:
  struct Snapshot {
    QDate calendar;
    int hour = 1, minute = 0;
    bool am = false, pm = false;
  } m_snapshot;
};

}  // namespace tavik
