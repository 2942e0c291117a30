// The result tree as the core sees it: nodes identified by unique keys under the
// root "R", each with a text and an image. The window implements this port over
// its tree widget; MemoryTree is the same contract in memory, for tests and for
// callers without a window.
#pragma once

#include <QString>
#include <vector>

namespace tavik {

struct TreeNode {
  QString key;
  QString text;
  QString parentKey;
  int image = 0;  // the query type code, 0 for none
};

class TreeNodes {
 public:
  virtual ~TreeNodes() = default;
  // Adds a node as the last child of parentKey. False (nothing added) when a
  // node with that key exists or there is no such parent.
  virtual bool AddNode(const QString& parentKey, const QString& key, const QString& text, int image) = 0;
  // Scrolls to the node and expands its parents.
  virtual void MakeVisible(const QString& key) = 0;
  // Removes the node with its children; nothing happens for an unknown key or the root.
  virtual void RemoveNode(const QString& key) = 0;
  // Removes every node but the root.
  virtual void RemoveAllButRoot() = 0;
  // Every node but the root, parents before their children, siblings in order.
  virtual std::vector<TreeNode> Nodes() const = 0;
  virtual void SetNodeText(const QString& key, const QString& text) = 0;
  // Gives a node another key; false (nothing changed) for an unknown key, the
  // root, or a new key that another node has.
  virtual bool SetNodeKey(const QString& key, const QString& newKey) = 0;
};

class MemoryTree final : public TreeNodes {
 public:
  bool AddNode(const QString& parentKey, const QString& key, const QString& text, int image) override;
  void MakeVisible(const QString& key) override { m_visible = key; }
  void RemoveNode(const QString& key) override;
  void RemoveAllButRoot() override { m_nodes.clear(); }
  std::vector<TreeNode> Nodes() const override { return m_nodes; }
  void SetNodeText(const QString& key, const QString& text) override;
  bool SetNodeKey(const QString& key, const QString& newKey) override;

  // The node of that key, or null.
  const TreeNode* Find(const QString& key) const;
  // Texts of the children of a node, in order.
  std::vector<QString> ChildTexts(const QString& parentKey) const;
  const QString& LastMadeVisible() const { return m_visible; }

 private:
  std::vector<TreeNode> m_nodes;  // in tree order
  QString m_visible;
};

}  // namespace tavik
