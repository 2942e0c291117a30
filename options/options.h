// The options dialog's state and behaviour without its widgets (frmOptions):
// three tabs of controls, the working state that Apply and OK change, and the
// snapshot that Cancel returns to. The dialog is made once at start-up
// and lives for the run; the indexer, the search, the result commands and the
// schedule timer ask it questions at any time, also while it is shown.
//
// Controls are plain public values on the pages; the widget layer writes what
// the user does into them, calls the handlers below and shows the pages again
// when told that something changed.
// A presentation model: it keeps the dialog's control names (`txt*`, `cmd*`,
// `*_Click`), so each widget of options/gui/ maps to one member here.
#pragma once

#include <functional>

#include "common/ports.h"
#include "common/shared_state.h"
#include "options/clock.h"
#include "options/filter_page.h"
#include "options/options_store.h"
#include "options/schedule_page.h"
#include "options/source_tests.h"
#include "options/word_index_page.h"

namespace tavik {

class Options final : public DatasourceTest, public SourceFilter {
 public:
  // `store` may be null until the personal store is open (see SetStore).
  // Construct after the shared state has its start values: the deposit
  // choosers start at DepositDir.
  Options(SharedState& state, LogSink& log, const Clock& clock, OptionsStore* store = nullptr);

  WordIndexPage& wordIndex() { return m_wordIndex; }
  SchedulePage& schedulePage() { return m_schedule; }
  FilterPage& filters() { return m_filters; }
  const WordIndexPage& wordIndex() const { return m_wordIndex; }
  const SchedulePage& schedulePage() const { return m_schedule; }
  const FilterPage& filters() const { return m_filters; }
  Schedule& schedule() { return m_schedule.schedule; }
  const Clock& clock() const { return m_clock; }

  void SetStore(OptionsStore* store) { m_wordIndex.SetStore(store); }
  // The extension lists without a personal store to load them from: the working
  // lists and the list boxes of both pages, as a successful load fills them.
  void UseExtensionLists(const QStringList& available, const QStringList& index);
  // Called after every operation here that changes what the controls show.
  void SetOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }
  // The restore command's work: release the shown result, move the deposited
  // files back, show the result again (the main window supplies it).
  void SetRestoreFiles(std::function<void()> restoreFiles) { m_restoreFiles = std::move(restoreFiles); }
  // What the word index's Test button does with the typed setting: the
  // sentence to show (the session supplies a real connection attempt).
  void SetWordIndexTest(std::function<QString(const QString&)> test) { m_testWordIndex = std::move(test); }

  // Public operations, in the order of the dialog's interface.
  QDateTime dateFilter() const { return m_filters.dateFilter; }
  void setDateFilter(const QDateTime& value) { m_filters.dateFilter = value; }
  bool isScheduledUpdate() const { return m_schedule.schedule.isScheduledUpdate(); }
  bool PassesFilter(const QString& path, const QStringList& files) const override {
    return m_filters.PassesFilter(path, files);
  }
  // A file source, whose content is the path itself.
  bool PassesFilter(const QString& path) const { return PassesFilter(path, QStringList{path}); }
  // Start-up: the extension lists from the store into all four list boxes, the
  // kept word index setting into its box, schedule and filters off, then a
  // snapshot.
  void InitFT();
  bool isValidDatasource(const QString& fileName) const override {
    return m_wordIndex.isValidDatasource(fileName);
  }
  QStringList DatasourceExtensions() const override { return m_wordIndex.DatasourceExtensions(); }
  void SaveOptions();
  void SetRestoreButton();
  QString GetCurrentDrive() const { return m_wordIndex.GetCurrentDrive(); }
  void UpdateScheduleDate(int day, int month, int year);
  bool isTime(int hour, int day, int month, int year) const;
  void ResetSchedule();

  // What the main window's Options menu does before showing the dialog: the
  // default date range brought up to today, a fresh snapshot of the controls
  // as they are, and the restore button.
  void mnuMainOptions_Click();

  // Buttons. Apply takes the controls into effect, stores the extension lists
  // and the word index setting (one the store refuses stays on the screen with
  // the reason, the rest is applied) and takes a new snapshot; OK does the same (the caller then hides the
  // dialog, while Apply leaves it open); Cancel returns to the last snapshot.
  void cmdApply_Click();
  void cmdOK_Click() { cmdApply_Click(); }
  void cmdCancel_Click() { RestoreOptions(); }
  void RestoreOptions();

  // A deposit directory chosen outside the dialog (when Copy or Move asked for
  // one): in effect at once, shown by the choosers, and kept by Cancel.
  void ChooseDeposit(const QString& path);

  // Word Index tab.
  void cmdAdd_Click();
  void cmdDelete_Click();
  void cmdAvailableToIndex_Click();
  void cmdIndexToAvailable_Click();
  void DriveDeposit_Change(const QString& root);
  void DirDeposit_Change(const QString& path);
  void cmdRestore_Click();
  void cmdTestWordIndex_Click();

  // Schedule tab.
  void Slider1_Change(int hour);
  void optPeriod_Click(int period);

  // Filters tab.
  void cmdFilterDel_Click();
  void cmdFilterAdd_Click();
  void cmdFilterStart_Click(const FilterPage::DatePicker& pick);
  void cmdFilterEnd_Click(const FilterPage::DatePicker& pick);

 private:
  void ShowExtensionLists();
  struct Snapshot {
    SchedulePage::Snapshot schedule;
    WordIndexPage::Snapshot wordIndex;
    FilterPage::Snapshot filters;
  };
  void Changed();

  LogSink& m_log;
  const Clock& m_clock;
  WordIndexPage m_wordIndex;
  SchedulePage m_schedule;
  FilterPage m_filters;
  Snapshot m_snapshot;
  std::function<void()> m_onChanged;
  std::function<void()> m_restoreFiles;
  std::function<QString(const QString&)> m_testWordIndex;
};

}  // namespace tavik
