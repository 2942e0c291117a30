// The result tree with the query list: adding queries (zero locations, the same
// query twice, labels), finding the location behind a node, the delete command
// on the root, a query node and a result node, and texts following a moved file.
#include "results/result_tree.h"

#include <gtest/gtest.h>

#include "results/query_text.h"
#include "results/testsupport/results_fixture.h"

namespace tavik {
namespace {

// Runs ResultTree over an in-memory MemoryTree and the stores that test::ResultStores brings, with
// m_queries as the window's query list. Run and Search mimic a search that has just finished. They
// add the nodes first, so NodeKey and the labels are filled, then copy the record into the list,
// save it, and return the list's copy. That reference stays valid only until the list next grows
// or is erased. Stored reads back what the next start would load, and Node builds the NodeRef the
// window would pass for a key.
class ResultTreeTest : public ::testing::Test, protected test::ResultStores {
 protected:
  // Adds the query as a search would: nodes first, then the list and the store.
  QueryRecord& Run(QueryRecord query) {
    m_tree.AddQueryNodes(query, int(m_queries.size()));
    m_queries.push_back(query);
    EXPECT_TRUE(m_personal.SaveQuery(m_queries.back()));
    return m_queries.back();
  }
  // The same for a query the search has just run.
  QueryRecord& Search(QueryRecord query) {
    m_tree.AddSearchedQuery(query, int(m_queries.size()));
    m_queries.push_back(query);
    EXPECT_TRUE(m_personal.SaveQuery(m_queries.back()));
    return m_queries.back();
  }
  std::vector<QueryRecord> Stored() {
    std::vector<QueryRecord> queries;
    EXPECT_TRUE(m_personal.LoadQueries(queries));
    return queries;
  }
  NodeRef Node(const QString& key) const {
    const TreeNode* n = m_nodes.Find(key);
    // An unknown key, the root's included, gives the root. The root is not among the stored nodes
    // (clearing leaves Nodes() empty), so its parentText is empty, as NodeRef requires.
    if (!n) return {kRootKey, kRootText, QString()};
    const TreeNode* parent = m_nodes.Find(n->parentKey);
    // A query node's parent is the root, which Find does not return, so its parent text is
    // kRootText.
    return {n->key, n->text, parent ? parent->text : kRootText};
  }

  std::vector<QueryRecord> m_queries;
  MemoryTree m_nodes;
  // Declared after m_queries and m_nodes, which it holds by reference, so they are constructed
  // first.
  ResultTree m_tree{m_queries, m_nodes, m_index, m_personal, log};
};

TEST_F(ResultTreeTest, AQueryGetsItsNodeAndOneChildPerLocationInOrder) {
  const qint64 a = Source(QStringLiteral("/d/a.txt"));
  const qint64 b = Source(QStringLiteral("/d/book.xls"), QStringLiteral("Sheet1"));
  QueryRecord& q =
      Run(Query(QStringLiteral("house cards"), 1, {At(a), At(b, 2, 7)}, {QStringLiteral("hous")}));

  // Type 1 shows as "All", with the location count in brackets. The key is the node text plus
  // "Query", and the node's image is the query type.
  EXPECT_EQ(q.NodeKey, QStringLiteral("All(2) [ house cards ]Query"));
  const TreeNode* node = m_nodes.Find(q.NodeKey);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->parentKey, kRootKey);
  EXPECT_EQ(node->image, 1);
  EXPECT_EQ(m_nodes.LastMadeVisible(), q.NodeKey);
  const std::vector<QString> children = m_nodes.ChildTexts(q.NodeKey);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0], QStringLiteral("Result1. </d/a.txt>-<<file>>-<1, 1>"));
  EXPECT_EQ(children[1], QStringLiteral("Result2. </d/book.xls>-<Sheet1>-<8, 3>"));
  EXPECT_EQ(q.Locations[0].Label, children[0]);
  EXPECT_EQ(q.Locations[1].Label, children[1]);
  // A child's key is its label, "%" and the query text.
  EXPECT_NE(m_nodes.Find(children[1] + QStringLiteral("%All(2) [ house cards ]")), nullptr);
}

TEST_F(ResultTreeTest, AQueryWithNoLocationsHasACountOfZeroAndNoChildren) {
  QueryRecord& q = Run(Query(QStringLiteral("nothing"), 2, {}));
  // Type 2 shows as "Any", and no locations gives a count of 0.
  EXPECT_EQ(q.NodeKey, QStringLiteral("Any(0) [ nothing ]Query"));
  EXPECT_TRUE(m_nodes.ChildTexts(q.NodeKey).empty());
}

TEST_F(ResultTreeTest, TheSameQueryTwiceWarnsAndKeepsTheFirstNodes) {
  const qint64 a = Source(QStringLiteral("/d/a.txt"));
  Run(Query(QStringLiteral("word"), 1, {At(a)}));
  log.messages.clear();
  // The same words, type and count give the same node text, so the query node cannot be added. The
  // record is still pushed with an empty NodeKey, and the tree keeps only the first query node and
  // its child.
  QueryRecord& second = Run(Query(QStringLiteral("word"), 1, {At(a)}));
  EXPECT_EQ(log.Texts(kOutputLog),
            QStringList{QStringLiteral("WARNING: Failed to display result. Duplicate query.")});
  EXPECT_TRUE(second.NodeKey.isEmpty());
  EXPECT_EQ(m_nodes.Nodes().size(), 2u);
  // The key finds only the first entry, index 0.
  EXPECT_EQ(m_tree.FindQueryIndex(QStringLiteral("All(1) [ word ]Query")), 0);

  // A different count makes a different text: both are shown.
  const qint64 b = Source(QStringLiteral("/d/b.txt"));
  log.messages.clear();
  // Two locations make "All(2) [ word ]", a new text.
  Run(Query(QStringLiteral("word"), 1, {At(a), At(b)}));
  EXPECT_TRUE(log.messages.empty());
  EXPECT_EQ(m_nodes.ChildTexts(kRootKey).size(), 2u);
}

TEST_F(ResultTreeTest, FindResultLocationFindsTheLabelUnderItsQueryAndNothingForAQueryNode) {
  const qint64 a = Source(QStringLiteral("/d/a.txt"));
  const qint64 b = Source(QStringLiteral("/d/b.txt"));
  // The thesaurus query comes first, so a contains search on "All(2) [ w ]" alone would pick it.
  // The exact-key lookup picks index 1, where a is the second location.
  Run(Query(QStringLiteral("w"), 1, {At(a), At(b)}, {}, 255));  // "T-All(2) [ w ]"
  Run(Query(QStringLiteral("w"), 1, {At(b), At(a)}));           // "All(2) [ w ]", a substring of the first
  const ResultPosition found = m_tree.FindResultLocation(
      QStringLiteral("All(2) [ w ]"), QStringLiteral("Result2. </d/a.txt>-<<file>>-<1, 1>"));
  EXPECT_EQ(found.query, 1);
  EXPECT_EQ(found.location, 1);
  // The root's text is no query key, so a query node finds nothing, and neither does an unknown
  // parent.
  EXPECT_FALSE(m_tree.FindResultLocation(kRootText, QStringLiteral("All(2) [ w ]")).Found());
  EXPECT_FALSE(
      m_tree.FindResultLocation(QStringLiteral("Any(9) [ none ]"), QStringLiteral("Result1.")).Found());
}

TEST_F(ResultTreeTest, DeletingTheRootEmptiesTheTreeForThisRunOnly) {
  const qint64 a = Source(QStringLiteral("/d/a.txt"));
  Run(Query(QStringLiteral("one"), 1, {At(a)}));
  Run(Query(QStringLiteral("two"), 1, {At(a)}));
  m_tree.DeleteSelected(Node(kRootKey));
  EXPECT_TRUE(m_queries.empty());
  EXPECT_TRUE(m_nodes.Nodes().empty());
  EXPECT_EQ(log.Texts(kOutputLog).last(), QStringLiteral("Deleted Item : Search Queries"));
  EXPECT_EQ(Stored().size(), 2u) << "the store keeps them for the next start";
}

TEST_F(ResultTreeTest, DeletingAQueryNodeRemovesItsChildrenItsEntryAndItsStoredRows) {
  const qint64 a = Source(QStringLiteral("/d/a.txt"));
  Run(Query(QStringLiteral("one"), 1, {At(a)}));
  Run(Query(QStringLiteral("two"), 1, {At(a)}));
  Run(Query(QStringLiteral("three"), 1, {At(a)}));
  // Three queries with one result each make six nodes. Deleting "two" takes its node and child,
  // leaving four, and both the list and the store keep the order one, three.
  m_tree.DeleteSelected(Node(QStringLiteral("All(1) [ two ]Query")));
  ASSERT_EQ(m_queries.size(), 2u);
  EXPECT_EQ(m_queries[0].Query, QStringLiteral("[ one ]"));
  EXPECT_EQ(m_queries[1].Query, QStringLiteral("[ three ]"));
  EXPECT_EQ(m_nodes.Nodes().size(), 4u);
  EXPECT_EQ(m_nodes.Find(QStringLiteral("Result1. </d/a.txt>-<<file>>-<1, 1>%All(1) [ two ]")), nullptr);
  const std::vector<QueryRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].Query, QStringLiteral("[ three ]"));
}

TEST_F(ResultTreeTest, DeletingAQueryNodeThatIsNotInTheListLogsAndStillRemovesIt) {
  // A node added to the tree only, with no list entry and no stored row.
  m_nodes.AddNode(kRootKey, QStringLiteral("Stray Query"), QStringLiteral("Stray "), 1);
  m_tree.DeleteSelected(Node(QStringLiteral("Stray Query")));
  EXPECT_TRUE(log.Contains(QStringLiteral("ERROR: Failed to delete query from personal db.")));
  EXPECT_TRUE(m_nodes.Nodes().empty());
}

TEST_F(ResultTreeTest, DeletingAResultNodeRemovesTheNodeItsLocationAndItsStoredRow) {
  const qint64 a = Source(QStringLiteral("/d/a.txt"));
  const qint64 b = Source(QStringLiteral("/d/b.txt"));
  QueryRecord& q = Run(Query(QStringLiteral("w"), 1, {At(a), At(b)}));
  const QString first = ResultNodeKey(q.Locations[0].Label, QStringLiteral("All(2) [ w ]"));
  m_tree.DeleteSelected(Node(first));
  EXPECT_EQ(log.Texts(kOutputLog).last(),
            QStringLiteral("Deleted Item : Result1. </d/a.txt>-<<file>>-<1, 1>"));
  EXPECT_EQ(m_nodes.Find(first), nullptr);
  // Only b's location remains, in the list and in the store.
  ASSERT_EQ(q.Locations.size(), 1u);
  EXPECT_EQ(q.Locations[0].Source, b);
  const std::vector<QueryRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_EQ(stored[0].Locations.size(), 1u);
  EXPECT_EQ(stored[0].Locations[0].Source, b);
  // The query node counts what is left, the rest is numbered from 1 again
  // (as the next start shows it), and the other result still finds its location.
  EXPECT_EQ(q.NodeKey, QStringLiteral("All(1) [ w ]Query"));
  ASSERT_NE(m_nodes.Find(q.NodeKey), nullptr);
  EXPECT_EQ(m_nodes.Find(q.NodeKey)->text, QStringLiteral("All(1) [ w ]"));
  EXPECT_EQ(m_nodes.Find(QStringLiteral("All(2) [ w ]Query")), nullptr);
  EXPECT_EQ(q.Locations[0].Label, QStringLiteral("Result1. </d/b.txt>-<<file>>-<1, 1>"));
  EXPECT_EQ(m_nodes.ChildTexts(q.NodeKey), std::vector<QString>{q.Locations[0].Label});
  EXPECT_NE(m_nodes.Find(ResultNodeKey(q.Locations[0].Label, QStringLiteral("All(1) [ w ]"))), nullptr);
  EXPECT_TRUE(m_tree.FindResultLocation(QStringLiteral("All(1) [ w ]"), q.Locations[0].Label).Found());

  // Deleting the last result leaves a count of 0; the query is still there to delete.
  m_tree.DeleteSelected(Node(ResultNodeKey(q.Locations[0].Label, QStringLiteral("All(1) [ w ]"))));
  // The count drops to 0, and the node stays under its new key.
  EXPECT_EQ(q.NodeKey, QStringLiteral("All(0) [ w ]Query"));
  EXPECT_TRUE(m_nodes.ChildTexts(q.NodeKey).empty());
  // The empty query node is deleted like any other, emptying the list and the tree.
  m_tree.DeleteSelected(Node(q.NodeKey));
  EXPECT_TRUE(m_queries.empty());
  EXPECT_TRUE(m_nodes.Nodes().empty());
}

TEST_F(ResultTreeTest, ADeletedResultOfAMovedFileRenumbersTheNodesThatFollow) {
  const qint64 a = Source(QStringLiteral("/d/a.txt"));
  const qint64 b = Source(QStringLiteral("/d/b.txt"));
  const qint64 c = Source(QStringLiteral("/d/c.txt"));
  // Type 2 gives "Any(3) [ w ]" with results a, b, c.
  QueryRecord& q = Run(Query(QStringLiteral("w"), 2, {At(a), At(b), At(c)}));
  // b moved: its node keeps the key it was added with, under a new text.
  EXPECT_TRUE(m_index.RenameSource(QStringLiteral("/e/b.txt"), QStringLiteral("/d/b.txt"), kFileTableName));
  (void)m_index.LoadSources();
  // b's node text and label now name /e/b.txt, but its key still names /d/b.txt.
  m_tree.RenameSourceInTree(QStringLiteral("/d/b.txt"), QStringLiteral("/e/b.txt"));
  // Deleting Result1 (a) renumbers b and c. b's child is found by its stored key, not by a key
  // made from its new label, so it becomes Result1 under "Any(2) [ w ]Query".
  m_tree.DeleteSelected(Node(ResultNodeKey(q.Locations[0].Label, QStringLiteral("Any(3) [ w ]"))));
  EXPECT_EQ(m_nodes.ChildTexts(QStringLiteral("Any(2) [ w ]Query")),
            (std::vector<QString>{QStringLiteral("Result1. </e/b.txt>-<<file>>-<1, 1>"),
                                  QStringLiteral("Result2. </d/c.txt>-<<file>>-<1, 1>")}));
  const ResultPosition at = m_tree.FindResultLocation(QStringLiteral("Any(2) [ w ]"),
                                                      QStringLiteral("Result1. </e/b.txt>-<<file>>-<1, 1>"));
  // b's location is now index 0, and it is found by the renumbered text.
  EXPECT_EQ(at.location, 0);
}

TEST_F(ResultTreeTest, AQueryRunAgainReplacesItsEarlierRunInTheTreeTheListAndTheStore) {
  const qint64 a = Source(QStringLiteral("/d/a.txt"));
  const qint64 b = Source(QStringLiteral("/d/b.txt"));
  const QString replaced = QStringLiteral("Query run again: its new results replace the earlier ones.");
  struct Case {
    const char* name;
    QueryRecord again;
    bool replaces;
  };
  // The first three match "word" after formatting, the third differing only in blanks. Another
  // kind or the thesaurus flag makes a new query.
  const Case cases[] = {
      {"same results", Query(QStringLiteral("word"), 1, {At(a)}), true},
      {"more results", Query(QStringLiteral("word"), 1, {At(a), At(b)}), true},
      {"blanks differ", Query(QStringLiteral(" word "), 1, {At(b)}), true},
      {"another kind", Query(QStringLiteral("word"), 2, {At(b)}), false},
      {"with the thesaurus", Query(QStringLiteral("word"), 1, {At(b)}, {}, 255), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty list, tree and store.
    m_tree.ClearQueryTree();
    for (const QueryRecord& q : Stored()) EXPECT_TRUE(m_personal.DeleteQuery(q));
    Search(Query(QStringLiteral("other"), 1, {At(a)}));
    // The earlier run of "word" sits in the middle, so both its removal and the new run's place at
    // the end show.
    Search(Query(QStringLiteral("word"), 1, {At(a)}));
    Search(Query(QStringLiteral("last"), 1, {At(b)}));
    log.messages.clear();
    QueryRecord& again = Search(c.again);

    EXPECT_FALSE(again.NodeKey.isEmpty());
    EXPECT_EQ(log.Texts(kOutputLog), c.replaces ? QStringList{replaced} : QStringList{});
    // A replacement leaves three entries (other, last and the new run); otherwise four remain.
    ASSERT_EQ(m_queries.size(), c.replaces ? 3u : 4u);
    EXPECT_EQ(m_nodes.ChildTexts(kRootKey).size(), m_queries.size());
    EXPECT_EQ(m_nodes.ChildTexts(kRootKey).back(), QueryNodeText(again)) << "the new run is shown last";
    // Every entry's NodeKey finds its own index, so no earlier entry holds the same key.
    for (const QueryRecord& q : m_queries) EXPECT_EQ(m_tree.FindQueryIndex(q.NodeKey), &q - &m_queries[0]);
    // The next start shows the same: the new run once, with its own results.
    const std::vector<QueryRecord> stored = Stored();
    // The store has one query per list entry, in the same order and with the same result counts.
    ASSERT_EQ(stored.size(), m_queries.size());
    for (size_t i = 0; i < stored.size(); ++i) {
      EXPECT_EQ(QueryNodeText(stored[i]), QueryNodeText(m_queries[i]));
      EXPECT_EQ(stored[i].Locations.size(), m_queries[i].Locations.size());
    }
  }
}

TEST_F(ResultTreeTest, RenamingASourceRewritesEveryNodeAndLabelThatNamesIt) {
  const qint64 a = Source(QStringLiteral("/d/a.txt"));
  // A path that begins with the other path checks that only the exact source part is rewritten.
  const qint64 ab = Source(QStringLiteral("/d/a.txtb"));
  Run(Query(QStringLiteral("x"), 1, {At(a), At(ab)}));
  Run(Query(QStringLiteral("y"), 2, {At(a)}));
  // Both queries name /d/a.txt, and each label and node text naming it is rewritten, while
  // /d/a.txtb stays.
  m_tree.RenameSourceInTree(QStringLiteral("/d/a.txt"), QStringLiteral("/deposit/a.txt"));
  EXPECT_EQ(m_queries[0].Locations[0].Label, QStringLiteral("Result1. </deposit/a.txt>-<<file>>-<1, 1>"));
  EXPECT_EQ(m_queries[0].Locations[1].Label, QStringLiteral("Result2. </d/a.txtb>-<<file>>-<1, 1>"));
  EXPECT_EQ(m_queries[1].Locations[0].Label, QStringLiteral("Result1. </deposit/a.txt>-<<file>>-<1, 1>"));
  EXPECT_EQ(m_nodes.ChildTexts(QStringLiteral("Any(1) [ y ]Query")),
            std::vector<QString>{QStringLiteral("Result1. </deposit/a.txt>-<<file>>-<1, 1>")});
  // Viewing keeps working: the node text still finds its location.
  const ResultPosition at = m_tree.FindResultLocation(
      QStringLiteral("All(2) [ x ]"), QStringLiteral("Result1. </deposit/a.txt>-<<file>>-<1, 1>"));
  EXPECT_EQ(at.location, 0);
}

}  // namespace
}  // namespace tavik
