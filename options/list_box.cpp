// Selection flags always run parallel to the items; every change of the items
// keeps the two the same length.
#include "options/list_box.h"

namespace tavik {

void ListBoxState::SetItems(const QStringList& items) {
  m_items = items;
  m_selected.assign(size_t(items.size()), false);
}

void ListBoxState::Append(const QString& item) {
  m_items.append(item);
  m_selected.push_back(false);
}

bool ListBoxState::IsSelected(qsizetype index) const {
  // An index below 0 or at or past count() reads as not selected instead of going out of bounds.
  return index >= 0 && index < count() && m_selected[size_t(index)];
}

void ListBoxState::SetSelected(qsizetype index, bool on) {
  if (index >= 0 && index < count()) m_selected[size_t(index)] = on;
}

void ListBoxState::SelectOnly(const std::vector<qsizetype>& rows) {
  // All flags are cleared first, so rows not listed end unselected; a row listed twice is just set
  // twice.
  m_selected.assign(size_t(m_items.size()), false);
  for (qsizetype r : rows) SetSelected(r, true);
}

QStringList ListBoxState::Selected() const {
  QStringList out;
  for (qsizetype i = 0; i < count(); ++i)
    if (m_selected[size_t(i)]) out.append(m_items[i]);
  return out;
}

void ListBoxState::RemoveSelected() {
  qsizetype i = 0;
  // Example: items a, b, c with b and c selected: i=0 passes a, i=1 removes b (c moves to 1), i
  // stays 1 and removes c, leaving only a.
  while (i < count()) {
    if (m_selected[size_t(i)]) {
      m_items.removeAt(i);
      m_selected.erase(m_selected.begin() + i);
    } else {
      ++i;
    }
  }
}

void MoveSelected(ListBoxState& from, ListBoxState& to) {
  // Selected() is read before RemoveSelected, so the appended items keep their order.
  for (const QString& item : from.Selected()) to.Append(item);
  from.RemoveSelected();
}

}  // namespace tavik
