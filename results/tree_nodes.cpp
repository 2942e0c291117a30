// MemoryTree: nodes kept in tree order (a child is inserted after the last node
// of its parent's subtree), so Nodes() needs no walk.
#include "results/tree_nodes.h"

#include <algorithm>

#include "results/query_text.h"

namespace tavik {

const TreeNode* MemoryTree::Find(const QString& key) const {
  for (const TreeNode& n : m_nodes)
    if (n.key == key) return &n;
  return nullptr;
}

bool MemoryTree::AddNode(const QString& parentKey, const QString& key, const QString& text, int image) {
  if (key == kRootKey || Find(key)) return false;
  if (parentKey == kRootKey) {
    m_nodes.push_back({key, text, parentKey, image});
    return true;
  }
  auto parent =
      std::find_if(m_nodes.begin(), m_nodes.end(), [&](const TreeNode& n) { return n.key == parentKey; });
  if (parent == m_nodes.end()) return false;
  // The end of the parent's subtree: the nodes after it that descend from it.
  std::vector<QString> subtree{parentKey};
  auto at = parent + 1;
  while (at != m_nodes.end() && std::find(subtree.begin(), subtree.end(), at->parentKey) != subtree.end()) {
    subtree.push_back(at->key);
    ++at;
  }
  m_nodes.insert(at, {key, text, parentKey, image});
  return true;
}

void MemoryTree::RemoveNode(const QString& key) {
  if (key == kRootKey) return;
  std::vector<QString> gone{key};
  // Parents come before children, so one pass collects the whole subtree.
  for (const TreeNode& n : m_nodes)
    if (std::find(gone.begin(), gone.end(), n.parentKey) != gone.end()) gone.push_back(n.key);
  std::erase_if(m_nodes,
                [&](const TreeNode& n) { return std::find(gone.begin(), gone.end(), n.key) != gone.end(); });
}

void MemoryTree::SetNodeText(const QString& key, const QString& text) {
  for (TreeNode& n : m_nodes)
    if (n.key == key) n.text = text;
}

bool MemoryTree::SetNodeKey(const QString& key, const QString& newKey) {
  if (key == kRootKey || newKey == kRootKey || (newKey != key && Find(newKey))) return false;
  bool found = false;
  for (TreeNode& n : m_nodes) {
    if (n.key == key) {
      n.key = newKey;
      found = true;
    } else if (n.parentKey == key) {
      n.parentKey = newKey;
    }
  }
  return found;
}

std::vector<QString> MemoryTree::ChildTexts(const QString& parentKey) const {
  std::vector<QString> texts;
  for (const TreeNode& n : m_nodes)
    if (n.parentKey == parentKey) texts.push_back(n.text);
  return texts;
}

}  // namespace tavik
