// TreeWidgetNodes: keys in item data, a lazily rebuilt key index.
#include "results/gui/tree_widget_nodes.h"

#include <QTreeWidget>
#include <functional>

#include "results/gui/query_icons.h"
#include "results/query_text.h"

namespace tavik {

namespace {

// Every item below `top`, parents before children, siblings in order.
void ForEachBelow(QTreeWidgetItem* top, const std::function<void(QTreeWidgetItem*)>& visit) {
  for (int i = 0; i < top->childCount(); ++i) {
    visit(top->child(i));
    ForEachBelow(top->child(i), visit);
  }
}

}  // namespace

// Parented to the tree so it is deleted with it. Each signal fires before rows are removed or
// reordered, so the key index is dropped before any item it points to goes away.
TreeWidgetNodes::TreeWidgetNodes(QTreeWidget* tree) : QObject(tree), m_tree(tree) {
  QAbstractItemModel* model = tree->model();
  connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { Invalidate(); });
  connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { Invalidate(); });
  connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { Invalidate(); });
}

// The key sits in column 0 under Qt::UserRole; an item that has none gives an empty string.
QString TreeWidgetNodes::Key(const QTreeWidgetItem* item) { return item->data(0, Qt::UserRole).toString(); }

// Finds the top-level item keyed kRootKey, creating and expanding it on the first call, so a root
// always exists afterwards.
QTreeWidgetItem* TreeWidgetNodes::Root() {
  for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
    if (Key(m_tree->topLevelItem(i)) == kRootKey) return m_tree->topLevelItem(i);
  auto* root = new QTreeWidgetItem(m_tree, {kRootText});
  root->setData(0, Qt::UserRole, kRootKey);
  root->setExpanded(true);
  return root;
}

// The root is answered directly because the index holds only items below it. After an
// invalidation, the first lookup rebuilds the whole index; an unknown key gives nullptr.
QTreeWidgetItem* TreeWidgetNodes::Item(const QString& key) {
  if (key == kRootKey) return Root();
  if (!m_indexValid) {
    m_index.clear();
    ForEachBelow(Root(), [this](QTreeWidgetItem* item) { m_index.insert(Key(item), item); });
    m_indexValid = true;
  }
  return m_index.value(key, nullptr);
}

bool TreeWidgetNodes::AddNode(const QString& parentKey, const QString& key, const QString& text, int image) {
  QTreeWidgetItem* parent = Item(parentKey);
  // Fails for a missing parent, for the root key, or for a key already in use.
  if (!parent || key == kRootKey || Item(key)) return false;
  auto* item = new QTreeWidgetItem(parent, {text});
  item->setData(0, Qt::UserRole, key);
  // The image number is kept under UserRole + 1, where Nodes() reads it back.
  item->setData(0, Qt::UserRole + 1, image);
  item->setIcon(0, QueryTypeIcon(image));
  // While the index is invalid, the next lookup rebuilds it and picks this item up.
  if (m_indexValid) m_index.insert(key, item);
  return true;
}

void TreeWidgetNodes::MakeVisible(const QString& key) {
  QTreeWidgetItem* item = Item(key);
  if (!item) return;
  // Expands every ancestor so scrollToItem can reach a collapsed item.
  for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
  m_tree->scrollToItem(item);
}

void TreeWidgetNodes::RemoveNode(const QString& key) {
  if (key == kRootKey) return;
  // An unknown key deletes nullptr, which does nothing.
  delete Item(key);
}

void TreeWidgetNodes::RemoveAllButRoot() { qDeleteAll(Root()->takeChildren()); }

std::vector<TreeNode> TreeWidgetNodes::Nodes() const {
  std::vector<TreeNode> nodes;
  for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = m_tree->topLevelItem(i);
    // Top-level items that are not the root are skipped; first-level children report kRootKey as
    // their parent.
    if (Key(top) != kRootKey) continue;
    ForEachBelow(top, [&nodes](QTreeWidgetItem* item) {
      nodes.push_back(
          {Key(item), item->text(0), Key(item->parent()), item->data(0, Qt::UserRole + 1).toInt()});
    });
  }
  return nodes;
}

void TreeWidgetNodes::SetNodeText(const QString& key, const QString& text) {
  if (QTreeWidgetItem* item = Item(key)) item->setText(0, text);
}

bool TreeWidgetNodes::SetNodeKey(const QString& key, const QString& newKey) {
  if (key == kRootKey || newKey == kRootKey) return false;
  QTreeWidgetItem* item = Item(key);
  if (!item || (newKey != key && Item(newKey))) return false;
  item->setData(0, Qt::UserRole, newKey);
  // The index is keyed by the old key, so it must be rebuilt.
  Invalidate();
  return true;
}

}  // namespace tavik
