// The "Filters" tab: which found sources a search keeps, by extension, size
// and date. The three check boxes count at once (the search reads them at each
// call); the lists, sizes and dates count from Apply, except that a date
// chosen with "Set" counts at once.
// A presentation model: it keeps the dialog's control names.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "options/dates.h"
#include "options/file_filter.h"
#include "options/list_box.h"

namespace tavik {

// The date range before the user sets one: from noon on 1 January 1972 to the
// last second of today, so that ticking the date filter keeps every file of
// the present day.
QDateTime InitialFilterStart();
QDateTime InitialFilterEnd(const QDate& today);

class FilterPage {
 public:
  // Both date labels show the initial range in the general date format, and
  // the range is in force from the start.
  explicit FilterPage(const QDate& today);

  // Controls.
  bool chkFilterType = false;
  ListBoxState lstFilterByType;     // "Filter By"
  ListBoxState lstFilterAvailable;  // "Available"
  bool chkFilterSize = false;
  QString txtFilterMinSize = QStringLiteral("0");
  QString txtFilterMaxSize = QStringLiteral("1000000000");
  bool chkFilterTD = false;
  QString lblFilterStart;
  QString lblFilterEnd;

  // Applied state.
  QStringList FilterExtensions;
  QStringList FilterAvailableExtensions;
  qint32 FilterMinSize = 0;
  qint32 FilterMaxSize = 0;  // until the first Apply
  QDateTime FilterStart;
  QDateTime FilterEnd;

  // The value exchanged with the date/time dialog.
  QDateTime dateFilter = ZeroDate();

  // "<<<" moves the selected "Available" items to "Filter By"; ">>>" the
  // other way. The applied lists change only at Apply.
  void cmdFilterDel_Click() { MoveSelected(lstFilterAvailable, lstFilterByType); }
  void cmdFilterAdd_Click() { MoveSelected(lstFilterByType, lstFilterAvailable); }

  // "Set" beside "Start:" / "End:". `pick` shows the date/time dialog loaded
  // from the value it is given and returns dateFilter as the dialog left it
  // (unchanged on Cancel). The chosen value counts at once and the label shows
  // it in the general date format.
  using DatePicker = std::function<QDateTime(const QDateTime& dateFilter)>;
  void cmdFilterStart_Click(const DatePicker& pick);
  void cmdFilterEnd_Click(const DatePicker& pick);

  // An end the user has not set moves on to the end of `today` (the program
  // may run for days); an end the user set stays.
  void FollowToday(const QDate& today);

  // Apply's list step: the applied lists from the list boxes.
  void TakeLists();
  // Apply's filter step: sizes and dates from their controls; a text that
  // does not read leaves 0, 1000000000 or the zero date.
  void TakeValues();

  // The filter as the search sees it now.
  FilterSettings Settings() const;
  bool PassesFilter(const QString& path, const QStringList& files) const {
    return tavik::PassesFilter(Settings(), path, files);
  }

  struct Snapshot {
    QStringList byTypeBox, availableBox;
    QStringList extensions, availableExtensions;
    bool chkType = false;
    QString minSize, maxSize;
    bool chkSize = false;
    QString start, end;
    bool chkTD = false;
  };
  Snapshot Save() const;
  void RestoreLists(const Snapshot& s);
  void RestoreControls(const Snapshot& s);

 private:
  void SetEnd(QString& caption, QDateTime& value, const DatePicker& pick);
  QDateTime m_defaultEnd;  // the end the label shows until the user sets one
};

}  // namespace tavik
