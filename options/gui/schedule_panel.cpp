// The period buttons show the schedule's period rather than remembering a
// click, so they are all off whenever no schedule is set.
#include "options/gui/schedule_panel.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "options/gui/widget_sync.h"

namespace tavik {

// Builds the widgets and wires each user change straight into the Options schedule page, then
// calls Sync so the widgets start out showing the page.
SchedulePanel::SchedulePanel(Options& options, QWidget* parent) : QWidget(parent), m_options(options) {
  setObjectName(QStringLiteral("picOptions1"));
  fraSchedule = Named(new QGroupBox(tr("Schedule Updates")), "fraSchedule");
  chkSchedule = Named(new QCheckBox(tr("Schedule An Update")), "chkSchedule", tr("Schedule word indexing"));
  optOnce = Named(new QRadioButton(tr("Once")), "optOnce", tr("Index just once"));
  optDaily = Named(new QRadioButton(tr("Daily")), "optDaily", tr("Index on a daily basis"));
  optWeekly = Named(new QRadioButton(tr("Weekly")), "optWeekly", tr("Index on a weekly basis"));
  optMonthly = Named(new QRadioButton(tr("Monthly")), "optMonthly", tr("Index on a monthly basis"));
  Calendar1 = Named(new QCalendarWidget, "Calendar1", tr("Set schedule date for automatic word indexing"),
                    tr("Schedule date"));
  NameCalendarParts(Calendar1);
  Slider1 = Named(new QSlider(Qt::Horizontal), "Slider1",
                  tr("Set the hour for when to schedule word indexing"), tr("Hour of day"));
  // Hours 0 to 23; a page step of 1 makes PageUp and PageDown move one hour.
  Slider1->setRange(0, 23);
  Slider1->setPageStep(1);
  Slider1->setTickPosition(QSlider::TicksBelow);
  lblHourOfDay = Named(new QLabel, "lblHourOfDay");

  auto* periods = new QVBoxLayout;
  for (QRadioButton* b : {optOnce, optDaily, optWeekly, optMonthly}) periods->addWidget(b);
  periods->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(periods);
  top->addWidget(Calendar1, 1);
  auto* layout = new QVBoxLayout(fraSchedule);
  layout->addWidget(chkSchedule);
  layout->addLayout(top, 1);
  layout->addWidget(lblHourOfDay);
  layout->addWidget(Slider1);
  (new QVBoxLayout(this))->addWidget(fraSchedule);

  connect(chkSchedule, &QCheckBox::toggled, this,
          [this](bool on) { m_options.schedulePage().chkSchedule = on; });
  // Maps each button to its period constant. clicked fires only on user action and not on
  // setChecked, so the quiet updates in Sync never call back into Options.
  const std::pair<QRadioButton*, int> buttons[] = {{optOnce, kScheduleOnce},
                                                   {optMonthly, kScheduleMonthly},
                                                   {optWeekly, kScheduleWeekly},
                                                   {optDaily, kScheduleDaily}};
  for (const auto& [button, period] : buttons)
    connect(button, &QRadioButton::clicked, this, [this, p = period] { m_options.optPeriod_Click(p); });
  connect(Calendar1, &QCalendarWidget::selectionChanged, this,
          [this] { m_options.schedulePage().Calendar1 = Calendar1->selectedDate(); });
  // Every hour change, including one made by the keyboard, goes through Options.
  connect(Slider1, &QSlider::valueChanged, this, [this](int hour) { m_options.Slider1_Change(hour); });
  // Sync runs after all connections exist. Setting the widgets is quiet, so no handler fires
  // during construction.
  Sync();
}

// Pushes the schedule page into the widgets without firing their signals, so showing a value never
// writes it back into Options.
void SchedulePanel::Sync() {
  const SchedulePage& page = m_options.schedulePage();
  ShowChecked(chkSchedule, page.chkSchedule);
  const int period = page.schedule.SchedulePeriod;
  ShowChecked(optOnce, period == kScheduleOnce);
  ShowChecked(optMonthly, period == kScheduleMonthly);
  ShowChecked(optWeekly, period == kScheduleWeekly);
  ShowChecked(optDaily, period == kScheduleDaily);
  // Compares first, so the calendar is only set when its date differs from the page.
  if (Calendar1->selectedDate() != page.Calendar1) {
    const QSignalBlocker block(Calendar1);
    Calendar1->setSelectedDate(page.Calendar1);
  }
  // The blocker keeps Slider1_Change from running for a value that came from the page itself.
  if (Slider1->value() != page.Slider1) {
    const QSignalBlocker block(Slider1);
    Slider1->setValue(page.Slider1);
  }
  lblHourOfDay->setText(page.lblHourOfDay());
}

}  // namespace tavik
