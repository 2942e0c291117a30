// The "Set" buttons write both the label and the applied value, so Cancel of
// the options dialog puts the label back but leaves the chosen value in force
// until the next Apply reads the labels again.
#include "options/filter_page.h"

#include "options/dates.h"

namespace tavik {

QDateTime InitialFilterStart() { return QDateTime(QDate(1972, 1, 1), QTime(12, 0, 0)); }
QDateTime InitialFilterEnd(const QDate& today) { return QDateTime(today, QTime(23, 59, 59)); }

// m_defaultEnd is declared after FilterEnd, so FilterEnd is already set when it is copied.
FilterPage::FilterPage(const QDate& today)
    : lblFilterStart(FormatGeneralDate(InitialFilterStart())),
      lblFilterEnd(FormatGeneralDate(InitialFilterEnd(today))),
      FilterStart(InitialFilterStart()),
      FilterEnd(InitialFilterEnd(today)),
      m_defaultEnd(FilterEnd) {}

void FilterPage::FollowToday(const QDate& today) {
  const QDateTime end = InitialFilterEnd(today);
  // Nothing changes when the day is the same, or when the label no longer reads as the default end
  // (the user set one, or it does not parse). Started on day D, the label shows D 23:59:59; a call
  // with D+1 rewrites it to D+1 23:59:59.
  if (end == m_defaultEnd || ParseGeneralDate(lblFilterEnd) != m_defaultEnd) return;
  lblFilterEnd = FormatGeneralDate(end);
  // The applied end follows only while it still equals the old default, so an end the user applied
  // earlier is kept.
  if (FilterEnd == m_defaultEnd) FilterEnd = end;
  m_defaultEnd = end;
}

// Serves both Start and End. A label that reads seeds dateFilter, so the dialog opens at the shown
// value; otherwise it opens at the last value picked.
void FilterPage::SetEnd(QString& caption, QDateTime& value, const DatePicker& pick) {
  if (const auto shown = ParseGeneralDate(caption)) {
    value = *shown;
    dateFilter = value;
  }
  if (pick) dateFilter = pick(dateFilter);
  value = dateFilter;
  caption = FormatGeneralDate(value);
}

void FilterPage::cmdFilterStart_Click(const DatePicker& pick) { SetEnd(lblFilterStart, FilterStart, pick); }
void FilterPage::cmdFilterEnd_Click(const DatePicker& pick) { SetEnd(lblFilterEnd, FilterEnd, pick); }

void FilterPage::TakeLists() {
  FilterAvailableExtensions = lstFilterAvailable.items();
  FilterExtensions = lstFilterByType.items();
}

void FilterPage::TakeValues() {
  FilterMinSize = ParseKBytes(txtFilterMinSize).value_or(0);
  FilterMaxSize = ParseKBytes(txtFilterMaxSize).value_or(kDefaultMaxKBytes);
  FilterStart = ParseGeneralDate(lblFilterStart).value_or(ZeroDate());
  FilterEnd = ParseGeneralDate(lblFilterEnd).value_or(ZeroDate());
}

// The check boxes come from the live controls; the other fields are the applied values. The braces
// follow FilterSettings' field order.
FilterSettings FilterPage::Settings() const {
  return {chkFilterType, chkFilterSize, chkFilterTD, FilterExtensions,
          FilterMinSize, FilterMaxSize, FilterStart, FilterEnd};
}

// Only the lists and control states are saved. The applied sizes and dates are not, so a restore
// reaches them only through the next Apply.
FilterPage::Snapshot FilterPage::Save() const {
  return {lstFilterByType.items(),
          lstFilterAvailable.items(),
          FilterExtensions,
          FilterAvailableExtensions,
          chkFilterType,
          txtFilterMinSize,
          txtFilterMaxSize,
          chkFilterSize,
          lblFilterStart,
          lblFilterEnd,
          chkFilterTD};
}

void FilterPage::RestoreLists(const Snapshot& s) {
  FilterExtensions = s.extensions;
  lstFilterByType.SetItems(s.byTypeBox);
  FilterAvailableExtensions = s.availableExtensions;
  lstFilterAvailable.SetItems(s.availableBox);
}

void FilterPage::RestoreControls(const Snapshot& s) {
  chkFilterType = s.chkType;
  txtFilterMinSize = s.minSize;
  txtFilterMaxSize = s.maxSize;
  chkFilterSize = s.chkSize;
  lblFilterStart = s.start;
  lblFilterEnd = s.end;
  chkFilterTD = s.chkTD;
}

}  // namespace tavik
