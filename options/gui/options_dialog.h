// frmOptions, "Tavik Options": the tab strip over the three option panels and
// the OK, Cancel and Apply buttons. Made once by the main window at start-up
// over the options core it owns, then shown (not modal) and hidden for the
// whole run. Apply keeps it open; OK applies and hides it; Cancel, Escape and
// closing the window return to the last snapshot and hide it.
#pragma once

#include <QDialog>
#include <array>

#include "options/clock.h"
#include "options/options.h"

class QPushButton;
class QStackedWidget;
class QTabBar;

namespace tavik {

class FiltersPanel;
class SchedulePanel;
class TimeDateDialog;
class WordIndexPanel;

class OptionsDialog final : public QDialog {
  Q_OBJECT

 public:
  // `options` must outlive the dialog; the dialog follows every change the
  // core reports.
  explicit OptionsDialog(Options& options, QWidget* parent = nullptr);
  ~OptionsDialog() override;

  Options& options() { return m_options; }

  // The main window's Options menu: a fresh snapshot of the values on the
  // screen, the restore button brought up to date, and the dialog shown.
  void mnuMainOptions_Click();

  // Shows the panel of tab `index` (0-based) and disables the others.
  void tbsOptions_Click(int index);
  void cmdApply_Click();
  void cmdOK_Click();
  void cmdCancel_Click();
  void reject() override;

  // Shows the core's values in every control.
  void Sync();

  // The date/time dialog, made at its first use.
  TimeDateDialog& timeDate();

  QTabBar* tbsOptions = nullptr;
  std::array<QWidget*, 3> picOptions{};
  WordIndexPanel* wordIndexPanel = nullptr;
  SchedulePanel* schedulePanel = nullptr;
  FiltersPanel* filtersPanel = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdApply = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Options& m_options;
  QStackedWidget* m_panels = nullptr;
  TimeDateDialog* m_timeDate = nullptr;
  bool m_centred = false;
};

}  // namespace tavik
