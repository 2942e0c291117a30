// The "Schedule Update" tab of the options dialog (picOptions1): the box that
// switches the schedule on at Apply, the period buttons, the date and the hour.
#pragma once

#include <QWidget>

#include "options/options.h"

class QCalendarWidget;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;

namespace tavik {

class SchedulePanel final : public QWidget {
  Q_OBJECT

 public:
  explicit SchedulePanel(Options& options, QWidget* parent = nullptr);

  void Sync();

  QGroupBox* fraSchedule = nullptr;
  QCheckBox* chkSchedule = nullptr;
  QRadioButton* optOnce = nullptr;
  QRadioButton* optDaily = nullptr;
  QRadioButton* optWeekly = nullptr;
  QRadioButton* optMonthly = nullptr;
  QCalendarWidget* Calendar1 = nullptr;
  QSlider* Slider1 = nullptr;
  QLabel* lblHourOfDay = nullptr;

 private:
  Options& m_options;
};

}  // namespace tavik
