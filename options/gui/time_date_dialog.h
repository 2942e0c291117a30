// frmTimeDate, "Time/Date Entry": a calendar with a box to type its date in,
// hour and minute sliders and AM/PM for one end of the filter's date range. Shown modal by the "Set"
// buttons of the options dialog; made once and then shown and hidden.
#pragma once

#include <QDialog>

#include "options/clock.h"
#include "options/time_date_entry.h"

class QCalendarWidget;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace tavik {

class TimeDateDialog final : public QDialog {
  Q_OBJECT

 public:
  TimeDateDialog(const Clock& clock, QWidget* parent = nullptr);

  TimeDateEntry& entry() { return m_entry; }

  // Loads the controls from `dateFilter` (and takes the dialog's snapshot).
  void SetDate(const QDateTime& dateFilter);
  // SetDate, then shows the dialog modal; returns the value chosen with
  // "Apply", or `dateFilter` itself after "Cancel".
  QDateTime Pick(const QDateTime& dateFilter);

  void cmdTDOK_Click();
  void cmdTDCancel_Click();
  void reject() override;

  // Controls, named as their objectName.
  QCalendarWidget* CalendarFilterTD = nullptr;
  QDateEdit* txtFilterTDDate = nullptr;  // the calendar's date, to be typed
  QSlider* sldFilterHour = nullptr;
  QLabel* lblFilterTDHour = nullptr;
  QSlider* sldFilterMinute = nullptr;
  QLabel* lblFilterTDMinute = nullptr;
  QRadioButton* optFilterTDAM = nullptr;
  QRadioButton* optFilterTDPM = nullptr;
  QPushButton* cmdTDOK = nullptr;
  QPushButton* cmdTDCancel = nullptr;

 private:
  void Show();
  // The calendar and the date box show the entry's date.
  void ShowDate();
  const Clock& m_clock;
  TimeDateEntry m_entry;
  QDateTime m_value;
};

}  // namespace tavik
