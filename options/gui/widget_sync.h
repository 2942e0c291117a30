// Small helpers the option panels share for naming controls and for showing
// core values in widgets without firing the widgets' own change signals.
#pragma once

#include <QString>

#include "options/list_box.h"

class QAbstractButton;
class QCalendarWidget;
class QListWidget;
class QWidget;

namespace tavik {

// Sets the objectName, and the tool tip and accessible name when given.
template <typename W>
W* Named(W* widget, const char* name, const QString& toolTip = {}, const QString& accessibleName = {}) {
  widget->setObjectName(QLatin1String(name));
  if (!toolTip.isEmpty()) widget->setToolTip(toolTip);
  if (!accessibleName.isEmpty()) widget->setAccessibleName(accessibleName);
  return widget;
}

// Gives the calendar's own parts names a screen reader can say: the month
// arrows carry only icons, and the day grid, which takes the keyboard, does
// not inherit the calendar's name.
void NameCalendarParts(QCalendarWidget* calendar);

// Shows `state` in `list`: items refilled only when they differ, selection
// always; the list's signals stay quiet.
void ShowList(QListWidget* list, const ListBoxState& state);
// Copies the list's selection into `state`.
void ReadSelection(const QListWidget* list, ListBoxState& state);
// Checks or unchecks a button quietly; an exclusive radio button can be
// turned off too.
void ShowChecked(QAbstractButton* button, bool on);

}  // namespace tavik
