// The result tree and the main window's query list kept in step: adding a query
// with its results, finding the query and location behind a node, the delete
// command and the rewriting of node texts when a source moves. Queries and the
// tree meet through QueryRecord::NodeKey (the query node's key) and
// Location::Label (the result node's text).
//
// Invariant: Queries never holds a query whose node the delete command removed;
// a query whose nodes could not be added (a duplicate text) stays in Queries
// with an empty NodeKey.
#pragma once

#include <QString>
#include <vector>

#include "common/ports.h"
#include "results/tree_nodes.h"
#include "storage/records.h"

namespace tavik {

class PersonalStore;
class WordIndex;

// What the window knows about the selected node.
struct NodeRef {
  QString key;
  QString text;
  QString parentText;  // "" for the root
  bool IsRoot() const;
};

// A query and one of its locations, as 0-based indexes; -1 when not found.
struct ResultPosition {
  int query = -1;
  int location = -1;
  bool Found() const { return query >= 0 && location >= 0; }
};

class ResultTree {
 public:
  ResultTree(std::vector<QueryRecord>& queries, TreeNodes& tree, const WordIndex& wordIndex,
             PersonalStore& personal, LogSink& log);

  // Adds the query's node under the root and one child per location, in order,
  // filling query.NodeKey and every location's Label. When a node cannot be
  // added (above all a duplicate query text) logs "WARNING: Failed to display
  // result. Duplicate query." and stops; nodes added before stay. `index` is
  // the query's place in Queries (the caller stores the record there).
  bool AddQueryNodes(QueryRecord& query, int index);

  // A query the search has just run. When the list holds an earlier run of the
  // same query (same words, kind and thesaurus flag), that run makes way: its
  // nodes, its entry and its stored rows go, and "Query run again: its new
  // results replace the earlier ones." is logged. Then AddQueryNodes. The
  // caller saves the new run, which so takes the earlier one's place in the store.
  bool AddSearchedQuery(QueryRecord& query, int index);

  // The first entry of Queries whose NodeKey equals key (0-based), or -1.
  int FindQueryIndex(const QString& key) const;

  // The query whose node has the text parentText and, in it, the location whose
  // label is in nodeText. A query node (parent: the root) finds nothing.
  ResultPosition FindResultLocation(const QString& parentText, const QString& nodeText) const;

  // Empties Queries and removes every node but the root; the stores keep them.
  void ClearQueryTree();

  // The delete command on the selected node: logs "Deleted Item : " + its text,
  // then the root empties the tree for this run, a query node goes from the tree,
  // Queries and the personal store, and a result node goes from the tree, its
  // query's locations and the store's location rows; its query's node then shows
  // the new count and the remaining results are numbered 1, 2, ... again, as
  // the next start would show them.
  void DeleteSelected(const NodeRef& node);

  // A source moved from oldPath to newPath: every node text and every location
  // label that names the old path (as "<old>-<table>") names the new one, so
  // viewing the moved result keeps working.
  void RenameSourceInTree(const QString& oldPath, const QString& newPath);

  std::vector<QueryRecord>& Queries() { return m_queries; }
  const std::vector<QueryRecord>& Queries() const { return m_queries; }
  TreeNodes& Tree() { return m_tree; }

 private:
  void DeleteQueryNode(const NodeRef& node);
  void DeleteResultNode(const NodeRef& node);
  // Gives the query's node and its result nodes the texts, keys and labels
  // that its current locations make; nothing changes when the new query text
  // is another node's.
  void RenumberQueryNodes(QueryRecord& query);

  std::vector<QueryRecord>& m_queries;
  TreeNodes& m_tree;
  const WordIndex& m_wordIndex;
  PersonalStore& m_personal;
  LogSink& m_log;
};

}  // namespace tavik
