/*
 * Helpers the option panels share: they give a calendar's internal parts accessible names, and
 * they show list, selection and check state in widgets without firing the widgets' change signals.
 */
#include "options/gui/widget_sync.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QListWidget>
#include <QSignalBlocker>

namespace tavik {

void NameCalendarParts(QCalendarWidget* calendar) {
  const struct {
    const char* name;
    QString accessibleName;
  } parts[] = {
      {"qt_calendar_prevmonth", QCalendarWidget::tr("Previous month")},
      {"qt_calendar_nextmonth", QCalendarWidget::tr("Next month")},
      {"qt_calendar_yearedit", QCalendarWidget::tr("Year")},
      {"qt_calendar_calendarview", calendar->accessibleName()},
  };
  // Looks up parts by their internal object names and skips any part the calendar lacks.
  for (const auto& p : parts)
    if (auto* w = calendar->findChild<QWidget*>(QLatin1String(p.name)))
      w->setAccessibleName(p.accessibleName);
}

void ShowList(QListWidget* list, const ListBoxState& state) {
  const QSignalBlocker block(list);
  // Compares the count, then each text in order; a refill happens only on a difference, which
  // keeps the list's scroll position.
  bool same = list->count() == state.count();
  for (int i = 0; same && i < list->count(); ++i) same = list->item(i)->text() == state.items()[i];
  if (!same) {
    list->clear();
    list->addItems(state.items());
  }
  // Selection is applied to every item on each call, even when the items are unchanged.
  for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(state.IsSelected(i));
}

void ReadSelection(const QListWidget* list, ListBoxState& state) {
  // Stops at the shorter of the list and the state, so a mismatch in size never indexes past
  // either one.
  for (int i = 0; i < list->count() && i < state.count(); ++i)
    state.SetSelected(i, list->item(i)->isSelected());
}

void ShowChecked(QAbstractButton* button, bool on) {
  if (button->isChecked() == on) return;
  const QSignalBlocker block(button);
  // An auto-exclusive checked button ignores setChecked(false), so exclusivity is switched off
  // around the change and then restored.
  const bool exclusive = button->autoExclusive();
  button->setAutoExclusive(false);
  button->setChecked(on);
  button->setAutoExclusive(exclusive);
}

}  // namespace tavik
