// The widgets only mirror TimeDateEntry: every user change is written into it
// at once, and Show() puts its values back after a load or a Cancel.
#include "options/gui/time_date_dialog.h"

#include "options/gui/widget_sync.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace tavik {

TimeDateDialog::TimeDateDialog(const Clock& clock, QWidget* parent)
    : QDialog(parent), m_clock(clock), m_entry(clock.Now().date()) {
  setObjectName(QStringLiteral("frmTimeDate"));
  setWindowTitle(tr("Time/Date Entry"));
  setModal(true);

  CalendarFilterTD = Named(new QCalendarWidget, "CalendarFilterTD", tr("Select date entry"), tr("Date"));
  sldFilterHour = Named(new QSlider(Qt::Horizontal), "sldFilterHour", tr("Select current hour"));
  sldFilterHour->setRange(1, 12);
  sldFilterMinute = Named(new QSlider(Qt::Horizontal), "sldFilterMinute", tr("Select current minute"));
  sldFilterMinute->setRange(0, 59);
  lblFilterTDHour = Named(new QLabel, "lblFilterTDHour");
  lblFilterTDMinute = Named(new QLabel, "lblFilterTDMinute");
  optFilterTDAM = Named(new QRadioButton(tr("AM")), "optFilterTDAM", tr("Select morning"));
  optFilterTDPM = Named(new QRadioButton(tr("PM")), "optFilterTDPM", tr("Select evening"));
  cmdTDOK = Named(new QPushButton(tr("Apply")), "cmdTDOK");
  cmdTDOK->setDefault(true);
  cmdTDCancel = Named(new QPushButton(tr("Cancel")), "cmdTDCancel");

  auto* hourCaption = new QLabel(tr("&Hour:"));
  hourCaption->setBuddy(sldFilterHour);
  auto* minuteCaption = new QLabel(tr("&Minute:"));
  minuteCaption->setBuddy(sldFilterMinute);
  auto* time = new QGridLayout;
  time->addWidget(hourCaption, 0, 0);
  time->addWidget(sldFilterHour, 0, 1);
  time->addWidget(lblFilterTDHour, 0, 2);
  time->addWidget(minuteCaption, 1, 0);
  time->addWidget(sldFilterMinute, 1, 1);
  time->addWidget(lblFilterTDMinute, 1, 2);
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

  connect(CalendarFilterTD, &QCalendarWidget::selectionChanged, this,
          [this] { m_entry.CalendarFilterTD = CalendarFilterTD->selectedDate(); });
  connect(sldFilterHour, &QSlider::valueChanged, this, [this](int v) {
    m_entry.sldFilterHour_Change(v);
    lblFilterTDHour->setText(m_entry.lblFilterTDHour);
  });
  connect(sldFilterMinute, &QSlider::valueChanged, this, [this](int v) {
    m_entry.sldFilterMinute_Change(v);
    lblFilterTDMinute->setText(m_entry.lblFilterTDMinute);
  });
  connect(optFilterTDAM, &QRadioButton::toggled, this, [this](bool on) { m_entry.optFilterTDAM = on; });
  connect(optFilterTDPM, &QRadioButton::toggled, this, [this](bool on) { m_entry.optFilterTDPM = on; });
  connect(cmdTDOK, &QPushButton::clicked, this, &TimeDateDialog::cmdTDOK_Click);
  connect(cmdTDCancel, &QPushButton::clicked, this, &TimeDateDialog::reject);
  Show();
}

void TimeDateDialog::Show() {
  {
    const QSignalBlocker block(CalendarFilterTD);
    CalendarFilterTD->setSelectedDate(m_entry.CalendarFilterTD);
  }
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

void TimeDateDialog::SetDate(const QDateTime& dateFilter) {
  m_entry.SetDate(dateFilter);
  m_value = dateFilter;
  Show();
}

QDateTime TimeDateDialog::Pick(const QDateTime& dateFilter) {
  SetDate(dateFilter);
  exec();
  return m_value;
}

void TimeDateDialog::cmdTDOK_Click() {
  m_value = m_entry.cmdTDOK_Click(m_clock.Now());
  accept();
}

void TimeDateDialog::cmdTDCancel_Click() { reject(); }

void TimeDateDialog::reject() {
  m_entry.cmdTDCancel_Click();
  Show();
  QDialog::reject();
}

}  // namespace tavik
