// The snapshot holds the list boxes as shown and the working lists as applied,
// so Cancel gives back the screen at the last snapshot without taking
// unapplied lists into effect. OK applies: a choice confirmed with OK is never
// silently dropped.
#include "options/options.h"

namespace tavik {

// The pages take today's date from the clock; the constructor ends with a snapshot, so a Cancel
// before InitFT or before the dialog is opened returns to this start state.
Options::Options(SharedState& state, LogSink& log, const Clock& clock, OptionsStore* store)
    : m_log(log),
      m_clock(clock),
      m_wordIndex(state, store),
      m_schedule(clock.Now().date()),
      m_filters(clock.Now().date()) {
  m_schedule.schedule.ScheduleBase = clock.Now();
  SaveOptions();
}

void Options::Changed() {
  // Does nothing until SetOnChanged has given a callback.
  if (m_onChanged) m_onChanged();
}

// All four working lists are cleared first, so a failed load never leaves lists from an earlier
// call.
void Options::InitFT() {
  WordIndexPage& w = m_wordIndex;
  w.AvailableExtensions.clear();
  w.IndexExtensions.clear();
  m_filters.FilterExtensions.clear();
  m_filters.FilterAvailableExtensions.clear();
  OptionsStore* store = w.store();
  QStringList available, index;
  // With no store, or a failed load, the word index page's working lists and all four boxes get
  // whatever was read, while the filter's working lists stay empty from the clearing above.
  if (store == nullptr || !store->LoadExtensionLists(available, index)) {
    m_log.LogMessage(QStringLiteral("WARNING: Failed to load extensions from Personal db."), kOutputLog);
    // A failed load leaves the filter's working lists empty and the boxes as
    // far as the load got.
    w.AvailableExtensions = available;
    w.IndexExtensions = index;
    ShowExtensionLists();
  } else {
    UseExtensionLists(available, index);
  }
  // The setting is only read when there is a store, so running without one logs just the list
  // warning.
  if (store != nullptr && !w.LoadWordIndexSetting())
    m_log.LogMessage(QStringLiteral("WARNING: Failed to load the word index setting from Personal db."),
                     kOutputLog);

  Schedule& s = m_schedule.schedule;
  s.SchedulePeriod = kNoSchedule;
  m_schedule.chkSchedule = false;
  m_filters.chkFilterType = false;
  m_filters.chkFilterSize = false;
  m_filters.chkFilterTD = false;
  // Schedule and filters restart switched off with hour, day and month at 1; the snapshot that
  // follows makes this the state Cancel returns to.
  s.ScheduleBase = m_clock.Now();
  s.ScheduleHour = 1;
  s.ScheduleDay = 1;
  s.ScheduleMonth = 1;
  w.FollowDepositDir();
  SaveOptions();
  Changed();
}

void Options::UseExtensionLists(const QStringList& available, const QStringList& index) {
  m_wordIndex.AvailableExtensions = available;
  m_wordIndex.IndexExtensions = index;
  m_filters.FilterAvailableExtensions = available;
  m_filters.FilterExtensions = index;
  ShowExtensionLists();
}

// Both pages' boxes are filled from the word index page's working lists; SetItems leaves nothing
// selected.
void Options::ShowExtensionLists() {
  WordIndexPage& w = m_wordIndex;
  w.ListAvailableFT.SetItems(w.AvailableExtensions);
  m_filters.lstFilterAvailable.SetItems(w.AvailableExtensions);
  w.ListIndexFT.SetItems(w.IndexExtensions);
  m_filters.lstFilterByType.SetItems(w.IndexExtensions);
}

void Options::SaveOptions() { m_snapshot = {m_schedule.Save(), m_wordIndex.Save(), m_filters.Save()}; }

// Filters get their lists back before their controls; the schedule's period is taken from the
// snapshot after the page's own Restore.
void Options::RestoreOptions() {
  m_schedule.Restore(m_snapshot.schedule);
  m_wordIndex.Restore(m_snapshot.wordIndex);
  m_filters.RestoreLists(m_snapshot.filters);
  m_filters.RestoreControls(m_snapshot.filters);
  m_schedule.schedule.SchedulePeriod = m_snapshot.schedule.period;
  Changed();
}

void Options::cmdApply_Click() {
  m_schedule.Apply(m_clock.Now());
  // The lists are taken from the boxes into the working lists before saving, so the store receives
  // the lists as shown.
  m_wordIndex.TakeLists();
  m_filters.TakeLists();
  m_filters.TakeValues();
  OptionsStore* store = m_wordIndex.store();
  // A failed save only logs: the snapshot below is taken anyway, so the applied lists stay in
  // effect and a later Cancel keeps them.
  if (store == nullptr ||
      !store->SaveExtensionLists(m_wordIndex.AvailableExtensions, m_wordIndex.IndexExtensions))
    m_log.LogMessage(QStringLiteral("WARNING: Failed to save extensions from Personal db."), kOutputLog);
  // A refused setting is logged with the store's reason; the rest of Apply goes ahead.
  if (const Status kept = m_wordIndex.ApplyWordIndexSetting(); !kept.ok())
    m_log.LogMessage(QStringLiteral("WARNING: The word index setting was not saved: ") + kept.message(),
                     kOutputLog);
  SaveOptions();
  Changed();
}

void Options::SetRestoreButton() {
  m_wordIndex.SetRestoreButton();
  Changed();
}

void Options::UpdateScheduleDate(int day, int month, int year) {
  m_schedule.schedule.UpdateScheduleDate(day, month, year);
}

bool Options::isTime(int hour, int day, int month, int year) const {
  return m_schedule.schedule.isTime(hour, day, month, year);
}

void Options::ResetSchedule() {
  m_schedule.schedule.ResetSchedule();
  Changed();
}

void Options::mnuMainOptions_Click() {
  // The choosers follow the deposit directory only when no directory is set yet.
  if (m_wordIndex.DirDeposit.isEmpty()) m_wordIndex.FollowDepositDir();
  m_filters.FollowToday(m_clock.Now().date());
  SaveOptions();
  SetRestoreButton();
}

void Options::cmdAdd_Click() {
  // Only an extension the word index page accepted also reaches the filter's available box;
  // Changed runs either way.
  if (const auto added = m_wordIndex.cmdAdd_Click()) m_filters.lstFilterAvailable.Append(*added);
  Changed();
}

void Options::cmdDelete_Click() {
  m_wordIndex.cmdDelete_Click();
  Changed();
}

void Options::cmdAvailableToIndex_Click() {
  m_wordIndex.cmdAvailableToIndex_Click();
  Changed();
}

void Options::cmdIndexToAvailable_Click() {
  m_wordIndex.cmdIndexToAvailable_Click();
  Changed();
}

void Options::DriveDeposit_Change(const QString& root) {
  m_wordIndex.DriveDeposit_Change(root);
  Changed();
}

void Options::DirDeposit_Change(const QString& path) {
  m_wordIndex.DirDeposit_Change(path);
  Changed();
}

void Options::ChooseDeposit(const QString& path) {
  // An empty path, such as a chooser left without a choice, changes nothing.
  if (path.isEmpty()) return;
  m_wordIndex.DirDeposit_Change(path);
  m_wordIndex.FollowDepositDir();
  const WordIndexPage::Snapshot now = m_wordIndex.Save();
  // Only the deposit fields of the kept snapshot are overwritten, so a later Cancel keeps this
  // directory while every other unapplied control still goes back.
  WordIndexPage::Snapshot& kept = m_snapshot.wordIndex;
  kept.dirDeposit = now.dirDeposit;
  kept.driveDeposit = now.driveDeposit;
  kept.depositChosen = now.depositChosen;
  Changed();
}

void Options::cmdRestore_Click() {
  // Without a restore callback only the button's state is worked out again.
  if (m_restoreFiles) m_restoreFiles();
  SetRestoreButton();
}

void Options::cmdTestWordIndex_Click() {
  // The typed, unapplied text is what gets tried; with no tester set, a fixed sentence is shown
  // instead.
  m_wordIndex.lblWordIndexStatus = m_testWordIndex
                                       ? m_testWordIndex(m_wordIndex.txtWordIndexServer)
                                       : QStringLiteral("The connection cannot be tried from here.");
  Changed();
}

void Options::Slider1_Change(int hour) {
  m_schedule.Slider1_Change(hour);
  Changed();
}

void Options::optPeriod_Click(int period) {
  m_schedule.optPeriod_Click(period);
  Changed();
}

void Options::cmdFilterDel_Click() {
  m_filters.cmdFilterDel_Click();
  Changed();
}

void Options::cmdFilterAdd_Click() {
  m_filters.cmdFilterAdd_Click();
  Changed();
}

void Options::cmdFilterStart_Click(const FilterPage::DatePicker& pick) {
  m_filters.cmdFilterStart_Click(pick);
  Changed();
}

void Options::cmdFilterEnd_Click(const FilterPage::DatePicker& pick) {
  m_filters.cmdFilterEnd_Click(pick);
  Changed();
}

}  // namespace tavik
