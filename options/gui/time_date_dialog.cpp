// The widgets only mirror TimeDateEntry: every user change is written into it
// at once, and Show() puts its values back after a load or a Cancel.
//
// A date is typed into the date box beside the calendar, where Return reaches
// the default button. The calendar's own typing is switched off: it starts from
// a date it only learns from clicks, so a date typed after the dialog was
// loaded came out invalid.
#include "options/gui/time_date_dialog.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "options/dates.h"
#include "options/gui/widget_sync.h"

namespace tavik {

// The entry starts on the clock's current date; the hour, minute and AM/PM come from the entry's
// own defaults.
TimeDateDialog::TimeDateDialog(const Clock& clock, QWidget* parent)
    : QDialog(parent), m_clock(clock), m_entry(clock.Now().date()) {
  setObjectName(QStringLiteral("frmTimeDate"));
  setWindowTitle(tr("Time/Date Entry"));
  setModal(true);

  CalendarFilterTD = Named(new QCalendarWidget, "CalendarFilterTD", tr("Select date entry"), tr("Date"));
  CalendarFilterTD->setDateEditEnabled(false);
  NameCalendarParts(CalendarFilterTD);
  txtFilterTDDate = Named(new QDateEdit, "txtFilterTDDate", tr("Type the date"), tr("Date"));
  // The date box accepts the calendar's range, so any date typed in it can also be shown in the
  // calendar.
  txtFilterTDDate->setDisplayFormat(ShortDateFormat());
  txtFilterTDDate->setMinimumDate(CalendarFilterTD->minimumDate());
  txtFilterTDDate->setMaximumDate(CalendarFilterTD->maximumDate());
  sldFilterHour = Named(new QSlider(Qt::Horizontal), "sldFilterHour", tr("Select current hour"));
  // A 12-hour slider, which the AM/PM buttons complete to a time of day.
  sldFilterHour->setRange(1, 12);
  sldFilterMinute = Named(new QSlider(Qt::Horizontal), "sldFilterMinute", tr("Select current minute"));
  sldFilterMinute->setRange(0, 59);
  lblFilterTDHour = Named(new QLabel, "lblFilterTDHour");
  lblFilterTDMinute = Named(new QLabel, "lblFilterTDMinute");
  optFilterTDAM = Named(new QRadioButton(tr("AM")), "optFilterTDAM", tr("Select morning"));
  optFilterTDPM = Named(new QRadioButton(tr("PM")), "optFilterTDPM", tr("Select evening"));
  cmdTDOK = Named(new QPushButton(tr("Apply")), "cmdTDOK");
  // As the default button, Apply is pressed by Return from any control that does not keep Return
  // for itself.
  cmdTDOK->setDefault(true);
  cmdTDCancel = Named(new QPushButton(tr("Cancel")), "cmdTDCancel");

  // Each caption's mnemonic, such as Alt+D, moves focus to its buddy control.
  auto* dateCaption = new QLabel(tr("&Date:"));
  dateCaption->setBuddy(txtFilterTDDate);
  auto* hourCaption = new QLabel(tr("&Hour:"));
  hourCaption->setBuddy(sldFilterHour);
  auto* minuteCaption = new QLabel(tr("&Minute:"));
  minuteCaption->setBuddy(sldFilterMinute);
  auto* time = new QGridLayout;
  time->addWidget(dateCaption, 0, 0);
  time->addWidget(txtFilterTDDate, 0, 1, Qt::AlignLeft);
  time->addWidget(hourCaption, 1, 0);
  time->addWidget(sldFilterHour, 1, 1);
  time->addWidget(lblFilterTDHour, 1, 2);
  time->addWidget(minuteCaption, 2, 0);
  time->addWidget(sldFilterMinute, 2, 1);
  time->addWidget(lblFilterTDMinute, 2, 2);
  auto* half = new QHBoxLayout;
  half->addWidget(optFilterTDAM);
  half->addWidget(optFilterTDPM);
  half->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdTDOK);
  buttons->addWidget(cmdTDCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CalendarFilterTD);
  layout->addLayout(time);
  layout->addLayout(half);
  layout->addLayout(buttons);

  // The calendar and the box both write the entry's date, then ShowDate quietly updates the other
  // one, so neither change loops back.
  connect(CalendarFilterTD, &QCalendarWidget::selectionChanged, this, [this] {
    m_entry.CalendarFilterTD = CalendarFilterTD->selectedDate();
    ShowDate();
  });
  connect(txtFilterTDDate, &QDateEdit::dateChanged, this, [this](const QDate& date) {
    m_entry.CalendarFilterTD = date;
    ShowDate();
  });
  // The calendar keeps Return to itself; there, as with a double click on a
  // day, it applies the date shown.
  connect(CalendarFilterTD, &QCalendarWidget::activated, this, &TimeDateDialog::cmdTDOK_Click);
  // The entry formats the label text, so the label always matches the entry rather than the raw
  // slider value.
  connect(sldFilterHour, &QSlider::valueChanged, this, [this](int v) {
    m_entry.sldFilterHour_Change(v);
    lblFilterTDHour->setText(m_entry.lblFilterTDHour);
  });
  connect(sldFilterMinute, &QSlider::valueChanged, this, [this](int v) {
    m_entry.sldFilterMinute_Change(v);
    lblFilterTDMinute->setText(m_entry.lblFilterTDMinute);
  });
  // Both buttons record their own state, so the entry sees AM and PM turn off as well as on.
  connect(optFilterTDAM, &QRadioButton::toggled, this, [this](bool on) { m_entry.optFilterTDAM = on; });
  connect(optFilterTDPM, &QRadioButton::toggled, this, [this](bool on) { m_entry.optFilterTDPM = on; });
  connect(cmdTDOK, &QPushButton::clicked, this, &TimeDateDialog::cmdTDOK_Click);
  // Routing Cancel through the overridden reject lets the button and Escape share one path.
  connect(cmdTDCancel, &QPushButton::clicked, this, &TimeDateDialog::reject);
  // Shows the initial entry when construction ends, while the signals are already connected but
  // the widgets are set quietly.
  Show();
}

// Updates only the widget whose date differs, with its signals blocked.
void TimeDateDialog::ShowDate() {
  if (CalendarFilterTD->selectedDate() != m_entry.CalendarFilterTD) {
    const QSignalBlocker block(CalendarFilterTD);
    CalendarFilterTD->setSelectedDate(m_entry.CalendarFilterTD);
  }
  if (txtFilterTDDate->date() != m_entry.CalendarFilterTD) {
    const QSignalBlocker block(txtFilterTDDate);
    txtFilterTDDate->setDate(m_entry.CalendarFilterTD);
  }
}

// Loads every control from the entry. The sliders are set under blockers so loading does not run
// the entry's change handlers.
void TimeDateDialog::Show() {
  ShowDate();
  {
    const QSignalBlocker block(sldFilterHour);
    sldFilterHour->setValue(m_entry.sldFilterHour);
  }
  {
    const QSignalBlocker block(sldFilterMinute);
    sldFilterMinute->setValue(m_entry.sldFilterMinute);
  }
  lblFilterTDHour->setText(m_entry.lblFilterTDHour);
  lblFilterTDMinute->setText(m_entry.lblFilterTDMinute);
  ShowChecked(optFilterTDAM, m_entry.optFilterTDAM);
  ShowChecked(optFilterTDPM, m_entry.optFilterTDPM);
}

// m_value is set to the given time, so if the dialog is cancelled, Pick returns its input
// unchanged.
void TimeDateDialog::SetDate(const QDateTime& dateFilter) {
  m_entry.SetDate(dateFilter);
  m_value = dateFilter;
  Show();
}

// exec blocks until Apply or Cancel. m_value is replaced only in cmdTDOK_Click.
QDateTime TimeDateDialog::Pick(const QDateTime& dateFilter) {
  SetDate(dateFilter);
  exec();
  return m_value;
}

void TimeDateDialog::cmdTDOK_Click() {
  // The entry builds the date-time from its date, hour, minute and AM/PM, and is also given the
  // current time.
  m_value = m_entry.cmdTDOK_Click(m_clock.Now());
  accept();
}

void TimeDateDialog::cmdTDCancel_Click() { reject(); }

// The entry's cancel restores the values it was loaded with, and Show puts the widgets back before
// the dialog hides.
void TimeDateDialog::reject() {
  m_entry.cmdTDCancel_Click();
  Show();
  QDialog::reject();
}

}  // namespace tavik
