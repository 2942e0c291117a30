// The result tree's rules over the TreeNodes port and the query list.
#include "results/result_tree.h"

#include "results/query_text.h"
#include "storage/personal_store.h"
#include "storage/word_index.h"

namespace tavik {

namespace {

// Appends the store's last error message, so it must be called right after the failed store call
// it reports.
void LogDeleteFailure(LogSink& log, const PersonalStore& personal) {
  log.LogMessage(
      QStringLiteral("ERROR: Failed to delete query from personal db: ") + personal.LastError().message(),
      kOutputLog);
}

}  // namespace

// The root is told by its key alone, whatever text the NodeRef carries.
bool NodeRef::IsRoot() const { return key == kRootKey; }

// Holds references only: the query list, the tree port, the word index, the store and the log
// belong to the caller and must outlive this object.
ResultTree::ResultTree(std::vector<QueryRecord>& queries, TreeNodes& tree, const WordIndex& wordIndex,
                       PersonalStore& personal, LogSink& log)
    : m_queries(queries), m_tree(tree), m_wordIndex(wordIndex), m_personal(personal), m_log(log) {}

// A failed query node leaves query.NodeKey empty, since it is set only after that add succeeds. A
// failed result node returns with NodeKey set, and the later locations keep their old Labels.
// Example: type 1 with two locations gives the text "All(2) [ w ]", the key "All(2) [ w ]Query",
// and children numbered Result1., Result2.
bool ResultTree::AddQueryNodes(QueryRecord& query, int /*index*/) {
  const QString text = QueryNodeText(query);
  const QString key = QueryNodeKey(text);
  auto duplicate = [this] {
    m_log.LogMessage(QStringLiteral("WARNING: Failed to display result. Duplicate query."), kOutputLog);
    return false;
  };
  if (!m_tree.AddNode(kRootKey, key, text, query.Type)) return duplicate();
  m_tree.MakeVisible(key);
  query.NodeKey = key;
  for (size_t i = 0; i < query.Locations.size(); ++i) {
    Location& location = query.Locations[i];
    SourceRecord source;
    m_wordIndex.FindSourceRecord(location.Source, source);
    const QString label = ResultLabel(int(i) + 1, source, location);
    // Each child key joins its label, "%" and the query text, so the same label under two queries
    // gives two keys.
    if (!m_tree.AddNode(key, ResultNodeKey(label, text), label, query.Type)) return duplicate();
    location.Label = label;
  }
  return true;
}

// Runs match on type, the thesaurus flag UT and the formatted words. So " word " and "word" count
// as one query, while another kind or the thesaurus flag makes a new one.
bool ResultTree::AddSearchedQuery(QueryRecord& query, int index) {
  const QString text = FormatQueryText(query.Query);
  for (size_t i = 0; i < m_queries.size(); ++i) {
    const QueryRecord& earlier = m_queries[i];
    if (earlier.Type != query.Type || earlier.UT != query.UT || FormatQueryText(earlier.Query) != text)
      continue;
    // Its stored rows go too: a save of the same query would otherwise be filed
    // under the earlier row and double its results at the next start.
    if (!m_personal.DeleteQuery(earlier)) LogDeleteFailure(m_log, m_personal);
    // An earlier run whose nodes were never added has an empty NodeKey and no node to remove.
    if (!earlier.NodeKey.isEmpty()) m_tree.RemoveNode(earlier.NodeKey);
    m_queries.erase(m_queries.begin() + qsizetype(i));
    m_log.LogMessage(QStringLiteral("Query run again: its new results replace the earlier ones."),
                     kOutputLog);
    // Stops at the first match, since the erase has shifted the entries after i.
    break;
  }
  return AddQueryNodes(query, index);
}

int ResultTree::FindQueryIndex(const QString& key) const {
  for (size_t i = 0; i < m_queries.size(); ++i)
    if (m_queries[i].NodeKey == key) return int(i);
  return -1;
}

ResultPosition ResultTree::FindResultLocation(const QString& parentText, const QString& nodeText) const {
  ResultPosition at;
  // The root has an empty parentText. A query node's parent is the root, whose text is no query's
  // key, so both give not found.
  if (parentText.isEmpty()) return at;
  // The query whose key is exactly the parent's is preferred: a thesaurus
  // query's key "T-All(1) ..." also contains the text of "All(1) ...".
  at.query = FindQueryIndex(QueryNodeKey(parentText));
  // Fallback: the first query whose key contains the parent text.
  for (size_t i = 0; at.query < 0 && i < m_queries.size(); ++i)
    if (m_queries[i].NodeKey.contains(parentText)) at.query = int(i);
  if (at.query < 0) return at;
  const std::vector<Location>& locations = m_queries[size_t(at.query)].Locations;
  for (size_t j = 0; j < locations.size(); ++j) {
    // Locations whose nodes were never added keep an empty Label, which any nodeText would
    // contain, so they are skipped. The first label found in the text wins.
    if (!locations[j].Label.isEmpty() && nodeText.contains(locations[j].Label)) {
      at.location = int(j);
      break;
    }
  }
  return at;
}

void ResultTree::ClearQueryTree() {
  m_queries.clear();
  m_tree.RemoveAllButRoot();
}

// The key alone picks the delete: the root key, a result-node key, or else a query node.
void ResultTree::DeleteSelected(const NodeRef& node) {
  m_log.LogMessage(QStringLiteral("Deleted Item : ") + node.text, kOutputLog);
  if (node.IsRoot())
    ClearQueryTree();
  else if (IsResultNodeKey(node.key))
    DeleteResultNode(node);
  else
    DeleteQueryNode(node);
}

// The tree node goes even when no list entry holds its key, and its result children go with it.
void ResultTree::DeleteQueryNode(const NodeRef& node) {
  const int i = FindQueryIndex(node.key);
  if (i >= 0) {
    if (!m_personal.DeleteQuery(m_queries[size_t(i)])) LogDeleteFailure(m_log, m_personal);
    m_queries.erase(m_queries.begin() + i);
  } else {
    m_log.LogMessage(QStringLiteral("ERROR: Failed to delete query from personal db."), kOutputLog);
  }
  m_tree.RemoveNode(node.key);
}

// The node is removed before the renumber, so it is not among the children that RenumberQueryNodes
// pairs with the remaining locations. Example: deleting Result1 of "All(2) [ w ]" leaves one
// location. The query node becomes "All(1) [ w ]", and the other child becomes "Result1.
// ...%All(1) [ w ]".
void ResultTree::DeleteResultNode(const NodeRef& node) {
  const ResultPosition at = FindResultLocation(node.parentText, node.text);
  if (at.Found()) {
    QueryRecord& query = m_queries[size_t(at.query)];
    const Location location = query.Locations[size_t(at.location)];
    if (!m_personal.DeleteQueryLocation(query, location))
      m_log.LogMessage(QStringLiteral("WARNING: Failed to delete query result from personal db."),
                       kOutputLog);
    query.Locations.erase(query.Locations.begin() + at.location);
    m_tree.RemoveNode(node.key);
    RenumberQueryNodes(query);
    return;
  }
  m_log.LogMessage(QStringLiteral("ERROR: Failed to delete query result from personal db."), kOutputLog);
  // A node whose location is not found still leaves the tree, with no renumber.
  m_tree.RemoveNode(node.key);
}

// Returns early for a query with no node. Everything is left as it was when the new query key is
// already taken.
void ResultTree::RenumberQueryNodes(QueryRecord& query) {
  if (query.NodeKey.isEmpty()) return;
  const QString text = QueryNodeText(query);
  const QString key = QueryNodeKey(text);
  if (!m_tree.SetNodeKey(query.NodeKey, key)) return;
  m_tree.SetNodeText(key, text);
  query.NodeKey = key;
  // The result nodes are the query's locations in order; their keys are taken
  // from the tree, since a moved file's node keeps the key it was added with.
  std::vector<QString> children;
  // Children are looked up under the new key, which relies on the renamed query node keeping its
  // children. Their order in Nodes() is what pairs the i-th child with the i-th location.
  for (const TreeNode& n : m_tree.Nodes())
    if (n.parentKey == key) children.push_back(n.key);
  for (size_t i = 0; i < query.Locations.size() && i < children.size(); ++i) {
    Location& location = query.Locations[i];
    SourceRecord source;
    m_wordIndex.FindSourceRecord(location.Source, source);
    const QString label = ResultLabel(int(i) + 1, source, location);
    // A child whose new key is taken keeps its old key, text and label.
    if (!m_tree.SetNodeKey(children[i], ResultNodeKey(label, text))) continue;
    m_tree.SetNodeText(ResultNodeKey(label, text), label);
    location.Label = label;
  }
}

// Only texts and labels change; node keys keep the old path, which is why RenumberQueryNodes reads
// child keys from the tree.
void ResultTree::RenameSourceInTree(const QString& oldPath, const QString& newPath) {
  const QString from = LabelSourcePart(oldPath);
  const QString to = LabelSourcePart(newPath);
  // Only the first "<...>" of a label names the source; later parts are the
  // table and the position, which a path cannot be confused with.
  auto rewrite = [&](QString text) {
    const qsizetype at = text.indexOf(from);
    if (at >= 0) text.replace(at, from.size(), to);
    return text;
  };
  // Only result nodes are rewritten; query node texts hold the query words, not paths. A path that
  // merely begins with the old one, such as "/d/a.txtb" for "/d/a.txt", is not matched.
  for (const TreeNode& node : m_tree.Nodes())
    if (IsResultNodeKey(node.key) && node.text.contains(from))
      m_tree.SetNodeText(node.key, rewrite(node.text));
  for (QueryRecord& query : m_queries)
    for (Location& location : query.Locations)
      if (location.Label.contains(from)) location.Label = rewrite(location.Label);
}

}  // namespace tavik
