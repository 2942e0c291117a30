// What a screen reader hears: every control that can take the keyboard or be
// clicked must give assistive technology a name. Qt's item views, for example,
// never take their name from a buddy label, so a list that looks labelled can
// still be announced as a bare "list".
#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace tavik::test {

// The controls shown in `window` that assistive technology would announce
// without a name, as "ClassName objectName" texts (empty when all are named).
inline QStringList UnnamedControls(const QWidget* window) {
  QStringList unnamed;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    if (w->focusPolicy() == Qt::NoFocus && !qobject_cast<QAbstractButton*>(w)) continue;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    if (!a || a->state().invisible) continue;
    if (a->text(QAccessible::Name).trimmed().isEmpty())
      unnamed << QLatin1String(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
  }
  return unnamed;
}

// True when UnnamedControls finds none; otherwise names them in a warning.
inline bool AllControlsNamed(const QWidget* window) {
  const QStringList unnamed = UnnamedControls(window);
  if (!unnamed.isEmpty()) qWarning("controls without an accessible name: %s", qPrintable(unnamed.join(u',')));
  return unnamed.isEmpty();
}

// The accessible name of a control, as a screen reader reads it.
inline QString AccessibleName(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name) : QString();
}

}  // namespace tavik::test
