// The panels sit in a stack, so only the selected one is shown; the others
// keep their contents and are disabled as well, so no hidden control takes
// keyboard focus or a shortcut.
#include "options/gui/options_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "options/gui/filters_panel.h"
#include "options/gui/schedule_panel.h"
#include "options/gui/time_date_dialog.h"
#include "options/gui/word_index_panel.h"

namespace tavik {

OptionsDialog::OptionsDialog(Options& options, QWidget* parent) : QDialog(parent), m_options(options) {
  setObjectName(QStringLiteral("frmOptions"));
  setWindowTitle(tr("Tavik Options"));
  // Not modal, so the main window stays usable while the dialog is open.
  setModal(false);

  tbsOptions = new QTabBar;
  tbsOptions->setObjectName(QStringLiteral("tbsOptions"));
  tbsOptions->setAccessibleName(tr("Option pages"));
  // Tab i shows panel i of picOptions, so this order must match the list assigned to picOptions
  // below.
  const struct {
    QString caption, key, tip;
  } tabs[] = {
      {tr("Word Index"), QStringLiteral("Group1"), tr("Set Options for WordIndex")},
      {tr("Schedule Update"), QStringLiteral("Group2"), tr("Set Options for Search")},
      {tr("Filters"), QStringLiteral("Group3"), tr("Option for changing query filters")},
  };
  for (const auto& t : tabs) {
    const int i = tbsOptions->addTab(t.caption);
    tbsOptions->setTabData(i, t.key);
    tbsOptions->setTabToolTip(i, t.tip);
  }

  wordIndexPanel = new WordIndexPanel(m_options);
  schedulePanel = new SchedulePanel(m_options);
  // The Filters panel's picker opens the date/time dialog, which is made at the first Set click.
  filtersPanel = new FiltersPanel(m_options, [this](const QDateTime& d) { return timeDate().Pick(d); });
  picOptions = {wordIndexPanel, schedulePanel, filtersPanel};
  m_panels = new QStackedWidget;
  for (QWidget* p : picOptions) m_panels->addWidget(p);

  cmdOK = new QPushButton(tr("OK"));
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel = new QPushButton(tr("Cancel"));
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdApply = new QPushButton(tr("Apply"));
  cmdApply->setObjectName(QStringLiteral("cmdApply"));
  // Apply is the default button, so Enter applies without closing the dialog.
  cmdApply->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  buttons->addWidget(cmdApply);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tbsOptions);
  layout->addWidget(m_panels, 1);
  layout->addLayout(buttons);

  connect(tbsOptions, &QTabBar::currentChanged, this, &OptionsDialog::tbsOptions_Click);
  connect(cmdOK, &QPushButton::clicked, this, &OptionsDialog::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &OptionsDialog::cmdCancel_Click);
  connect(cmdApply, &QPushButton::clicked, this, &OptionsDialog::cmdApply_Click);
  // Ctrl+Tab from any control selects the next tab, the first after the last.
  auto* nextTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
  nextTab->setContext(Qt::WindowShortcut);
  // The index wraps by modulo: with three tabs, from tab 2, (2+1)%3 = 0 selects the first.
  connect(nextTab, &QShortcut::activated, this,
          [this] { tbsOptions_Click((tbsOptions->currentIndex() + 1) % tbsOptions->count()); });

  // The core calls Sync after each change it reports. The destructor clears this, so the core
  // never calls into a destroyed dialog.
  m_options.SetOnChanged([this] { Sync(); });
  // The first addTab changed the current tab before currentChanged was connected, so that signal
  // was missed. This call disables the other panels.
  tbsOptions_Click(0);
  resize(720, 480);
}

OptionsDialog::~OptionsDialog() { m_options.SetOnChanged({}); }

TimeDateDialog& OptionsDialog::timeDate() {
  // Parented to the dialog, so it is deleted with it.
  if (!m_timeDate) m_timeDate = new TimeDateDialog(m_options.clock(), this);
  return *m_timeDate;
}

void OptionsDialog::mnuMainOptions_Click() {
  wordIndexPanel->FillDrives();
  m_options.mnuMainOptions_Click();
  // Sync runs after the core's handler, so the controls show the core's values as that handler
  // left them. raise and activateWindow bring an already shown dialog to the front.
  Sync();
  show();
  raise();
  activateWindow();
}

void OptionsDialog::tbsOptions_Click(int index) {
  for (int i = 0; i < int(picOptions.size()); ++i) picOptions[i]->setEnabled(i == index);
  m_panels->setCurrentIndex(index);
  // When called from the shortcut, setting the tab fires currentChanged and re-enters once. In
  // that second call the indexes are equal, which ends it.
  if (tbsOptions->currentIndex() != index) tbsOptions->setCurrentIndex(index);
}

void OptionsDialog::cmdApply_Click() { m_options.cmdApply_Click(); }

void OptionsDialog::cmdOK_Click() {
  m_options.cmdOK_Click();
  hide();
}

void OptionsDialog::cmdCancel_Click() {
  m_options.cmdCancel_Click();
  hide();
}

// Escape and the window's close button act as Cancel.
void OptionsDialog::reject() {
  // cmdCancel_Click hides without passing through reject, so the core's Cancel runs once on either
  // path.
  m_options.cmdCancel_Click();
  QDialog::reject();
}

void OptionsDialog::Sync() {
  wordIndexPanel->Sync();
  schedulePanel->Sync();
  filtersPanel->Sync();
}

void OptionsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The dialog is centred on its first show only; later shows keep wherever the user left it. The
  // frame rectangle includes the title bar, and it is read after QDialog::showEvent has run.
  if (m_centred) return;
  m_centred = true;
  if (const QScreen* s = screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
  }
}

}  // namespace tavik
