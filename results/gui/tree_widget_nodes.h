// The result tree port over the main window's tree widget: a node's key is its
// item's Qt::UserRole data (the root's is "R"), its image the query type's icon.
// Keys are found through an index that is rebuilt whenever items leave the
// widget by any road (the window may clear the tree itself).
#pragma once

#include <QHash>
#include <QObject>

#include "results/tree_nodes.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace tavik {

class TreeWidgetNodes final : public QObject, public TreeNodes {
 public:
  explicit TreeWidgetNodes(QTreeWidget* tree);

  bool AddNode(const QString& parentKey, const QString& key, const QString& text, int image) override;
  void MakeVisible(const QString& key) override;
  void RemoveNode(const QString& key) override;
  void RemoveAllButRoot() override;
  std::vector<TreeNode> Nodes() const override;
  void SetNodeText(const QString& key, const QString& text) override;
  bool SetNodeKey(const QString& key, const QString& newKey) override;

  // The root item, made ("Search Queries", key "R") when the tree has none.
  QTreeWidgetItem* Root();
  // The item of a key, or null.
  QTreeWidgetItem* Item(const QString& key);
  static QString Key(const QTreeWidgetItem* item);

 private:
  void Invalidate() { m_indexValid = false; }

  QTreeWidget* m_tree;
  QHash<QString, QTreeWidgetItem*> m_index;  // valid only while m_indexValid
  bool m_indexValid = false;
};

}  // namespace tavik
