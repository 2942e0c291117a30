// The contents and selection of a multi-select list box, kept in the core so
// that the list commands (and the tests) work without widgets. The widget
// shows `items` and reports its selection back into `selected`.
#pragma once

#include <QStringList>
#include <vector>

namespace tavik {

class ListBoxState {
 public:
  const QStringList& items() const { return m_items; }
  qsizetype count() const { return m_items.size(); }

  // Replaces the contents; nothing is selected afterwards.
  void SetItems(const QStringList& items);
  void Clear() { SetItems({}); }
  void Append(const QString& item);

  bool IsSelected(qsizetype index) const;
  void SetSelected(qsizetype index, bool on);
  // Selects exactly the given rows (out-of-range rows are ignored).
  void SelectOnly(const std::vector<qsizetype>& rows);

  // The selected items, first to last.
  QStringList Selected() const;
  // Removes the selected items: walking from index 0, a selected item is
  // removed and the index stays, an unselected one is passed.
  void RemoveSelected();

 private:
  QStringList m_items;
  std::vector<bool> m_selected;  // one flag per item
};

// Appends every selected item of `from`, first to last, to `to`, then removes
// them from `from`. No duplicate check.
void MoveSelected(ListBoxState& from, ListBoxState& to);

}  // namespace tavik
