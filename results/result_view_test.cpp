// Viewing a result: which location a node stands for, the work file a file
// result is loaded from.
#include "results/result_view.h"

#include <gtest/gtest.h>

#include "common/paths.h"
#include "indexer/convert/conversion_service.h"
#include "results/query_text.h"
#include "results/testsupport/results_fixture.h"
#include "search/testsupport/fake_shared_view.h"

namespace tavik {
namespace {

// Each test gets fresh stores from ResultStores plus its own query list and node tree; m_tree is
// declared after m_queries and m_nodes so that the references it holds are already built, and the
// base class's index, personal store and log come before all of them.
class ResultViewTest : public ::testing::Test, protected test::ResultStores {
 protected:
  // Every test stops here when m_converter's LocateWord fails, so the conversion checks below
  // never run against it in that state.
  void SetUp() override { ASSERT_TRUE(m_converter.LocateWord()); }
  // The query's nodes are added under the position it is about to take, the list size before the
  // push. The returned reference is valid only until the next Run, since push_back may reallocate.
  QueryRecord& Run(QueryRecord query) {
    m_tree.AddQueryNodes(query, int(m_queries.size()));
    m_queries.push_back(query);
    return m_queries.back();
  }
  // Builds the reference to the node of the query's i-th location: its key comes from that
  // location's label and the query node's text, so it must match the key that AddQueryNodes gave
  // it.
  NodeRef ResultNode(const QueryRecord& q, int i) const {
    const QString text = m_nodes.Find(q.NodeKey)->text;
    return {ResultNodeKey(q.Locations[size_t(i)].Label, text), q.Locations[size_t(i)].Label, text};
  }

  ConversionService m_converter{ConversionSettings{QString(), false, QString()}};
  std::vector<QueryRecord> m_queries;
  MemoryTree m_nodes;
  ResultTree m_tree{m_queries, m_nodes, m_index, m_personal, log};
};

TEST_F(ResultViewTest, ANodeResolvesToItsFileOrTableRecordAndAQueryNodeToNothing) {
  const QString file = Write(Dir(QStringLiteral("d")) + QStringLiteral("a.txt"), "x");
  const qint64 a = Source(file);
  const qint64 t = Source(QStringLiteral("/d/book.xlsx"), QStringLiteral("Table"));
  // The file source gets field and record 0; the table source gets field 8 and record 10, which
  // the target must carry back unchanged.
  QueryRecord& q = Run(Query(QStringLiteral("x"), 1, {At(a), At(t, 8, 10)}));
  ViewState state;

  // An empty ViewState means nothing is on show yet, so AlreadyShown cannot be the answer here.
  ViewTarget target = ResolveViewTarget(m_tree, m_index, ResultNode(q, 0), state);
  EXPECT_EQ(target.kind, ViewTarget::File);
  EXPECT_EQ(target.path, file);
  target = ResolveViewTarget(m_tree, m_index, ResultNode(q, 1), state);
  EXPECT_EQ(target.kind, ViewTarget::TableRecord);
  EXPECT_EQ(target.table, QStringLiteral("Table"));
  EXPECT_EQ(target.field, 8);
  EXPECT_EQ(target.record, 10);

  const QString queryText = m_nodes.Find(q.NodeKey)->text;
  // A query node's parent is the root, and it stands for no location, so it resolves to Nothing.
  EXPECT_EQ(ResolveViewTarget(m_tree, m_index, {q.NodeKey, queryText, kRootText}, state).kind,
            ViewTarget::Nothing);

  // The same file of the same query is on show already.
  state.viewedQuery = q.Query;
  // Query wraps the typed text, so viewedQuery must be q.Query as stored, not the typed "x".
  state.viewedPath = file;
  EXPECT_EQ(ResolveViewTarget(m_tree, m_index, ResultNode(q, 0), state).kind, ViewTarget::AlreadyShown);

  // A source that left the index shows nothing.
  EXPECT_TRUE(m_index.DeleteSource(file, kFileTableName));
  // LoadSources runs after the delete so that the resolver sees the source as gone. A fresh
  // ViewState keeps AlreadyShown from answering first.
  EXPECT_TRUE(m_index.LoadSources());
  EXPECT_EQ(ResolveViewTarget(m_tree, m_index, ResultNode(q, 0), ViewState{}).kind, ViewTarget::Nothing);
}

TEST_F(ResultViewTest, ASharedIndexOpensNothingNotHereOrNotReadableByThisUser) {
  test::FakeSharedView view;
  m_index.SetSharedView(&view);
  const QString dir = Dir(QStringLiteral("d"));
  for (const char* name : {"mine.txt", "secret.txt", "theirs.txt"}) Write(dir + name, "x");
  QueryRecord& q = Run(
      Query(QStringLiteral("x"), 1,
            {At(Source(dir + "mine.txt")), At(Source(dir + "secret.txt")), At(Source(dir + "theirs.txt"))}));
  // The denied and elsewhere lists are filled before LoadSources, so the index loads with them. A
  // denied file and a file on another machine both give Unreadable, not Nothing.
  view.denied = {dir + "secret.txt"};
  view.elsewhere = {dir + "theirs.txt"};
  ASSERT_TRUE(m_index.LoadSources());
  const ViewTarget::Kind expected[] = {ViewTarget::File, ViewTarget::Unreadable, ViewTarget::Unreadable};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ResolveViewTarget(m_tree, m_index, ResultNode(q, i), ViewState{}).kind, expected[i]) << i;
}

TEST_F(ResultViewTest, TextAndHtmlFilesAreCopiedOverTheWorkFile) {
  const QString dir = Dir(QStringLiteral("src"));
  const QString temp = Dir(QStringLiteral("tmp"));
  const QString txt = Write(dir + QStringLiteral("note.txt"), "caf\xc3\xa9 house\n");
  // The prepared path is the fixed work-file name inside temp, whatever the source is called.
  PreparedFile prepared = PrepareResultFile(txt, m_converter, temp);
  EXPECT_EQ(prepared.path, temp + QStringLiteral("hgyet6454gfheyr8.rtf"));
  EXPECT_FALSE(prepared.html);
  // The source bytes are UTF-8, and reading the work file must give back the decoded text.
  EXPECT_EQ(ReadPreparedFile(prepared).value_or(QString()), QStringLiteral("caf\u00e9 house\n"));

  const QString html = Write(dir + QStringLiteral("page.html"),
                             "<html><head><meta charset=\"windows-1252\"></head><body>caf\xe9</body></html>");
  // The page declares windows-1252 and holds a lone byte for é; finding é after reading shows that
  // the declared charset is used.
  prepared = PrepareResultFile(html, m_converter, temp);
  EXPECT_TRUE(prepared.html);
  EXPECT_TRUE(ReadPreparedFile(prepared).value_or(QString()).contains(QStringLiteral("caf\u00e9")));

  // Every view overwrites the work file; a file that is gone gives nothing.
  EXPECT_FALSE(PrepareResultFile(dir + QStringLiteral("gone.txt"), m_converter, temp).ok());
  // Binary data under a text name cannot be shown.
  prepared = PrepareResultFile(Write(dir + QStringLiteral("bin.txt"), QByteArray("\x00\x01\x02\x00", 4)),
                               m_converter, temp);
  EXPECT_FALSE(ReadPreparedFile(prepared).ok());
}

TEST_F(ResultViewTest, CompressedTextIsShownAsTheTextItHolds) {
  const QString dir = Dir(QStringLiteral("src"));
  const QString temp = Dir(QStringLiteral("tmp"));
  const QString txt =
      Write(dir + QStringLiteral("birds.txt.gz"),  // "tui\r\nweka\n"
            QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x2b\x29\xcd\xe4\xe5\x2a\x4f\xcd\x4e"
                       "\xe4\x02\x00\xef\x9e\x4f\x36\x0a\x00\x00\x00",
                       30));
  const QString page =
      Write(dir + QStringLiteral("birds.html.gz"),  // "<p>kiwi &amp; kea</p>\n"
            QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xb3\x29\xb0\xcb\xce\x2c\xcf\x54"
                       "\x50\x4b\xcc\x2d\xb0\x56\xc8\x4e\x4d\xb4\xd1\x2f\xb0\xe3\x02\x00\xfc\x4f"
                       "\xfe\x13\x16\x00\x00\x00",
                       42));
  // This service has the same settings but never has LocateWord called on it, unlike m_converter.
  // Compressed text must be unpacked either way.
  ConversionService stopped{ConversionSettings{QString(), false, QString()}};
  for (ConversionService* service : {&m_converter, &stopped}) {
    PreparedFile prepared = PrepareResultFile(txt, *service, temp);
    EXPECT_FALSE(prepared.html);
    EXPECT_EQ(ReadPreparedFile(prepared).value_or(QString()), QStringLiteral("tui\nweka\n"));
    prepared = PrepareResultFile(page, *service, temp);
    EXPECT_TRUE(prepared.html);
    EXPECT_TRUE(
        ReadPreparedFile(prepared).value_or(QString()).contains(QStringLiteral("<p>kiwi &amp; kea</p>")));
  }
}

TEST_F(ResultViewTest, DocumentsAreConvertedToAViewPageWhileTheServiceRuns) {
  const QString temp = Dir(QStringLiteral("tmp"));
  const QString docx = test::Fixture(QStringLiteral("docx/testWORD.docx"));
  PreparedFile prepared = PrepareResultFile(docx, m_converter, temp);
  // ASSERT rather than EXPECT, because the checks below read the prepared file.
  ASSERT_TRUE(prepared.ok());
  EXPECT_TRUE(prepared.html);
  EXPECT_TRUE(ReadPreparedFile(prepared).value_or(QString()).contains(QStringLiteral("<")));

  // Without the service the file is copied as it is.
  ConversionService stopped{ConversionSettings{QString(), false, QString()}};
  // Without conversion the docx is still prepared, but it is not marked html.
  prepared = PrepareResultFile(docx, stopped, temp);
  EXPECT_TRUE(prepared.ok());
  EXPECT_FALSE(prepared.html);

  // A document that cannot be opened gives nothing.
  EXPECT_FALSE(
      PrepareResultFile(Write(temp + QStringLiteral("broken.docx"), "not a zip"), m_converter, temp).ok());
}

// A name that is not UTF-8 names its own file: each of two names that differ only
// in such bytes shows its own text, whatever reads it.
TEST_F(ResultViewTest, FilesWhoseNamesAreNotUtf8ShowTheirOwnText) {
  const QString dir = Dir(QStringLiteral("src"));
  const QString temp = Dir(QStringLiteral("tmp"));
  // The docx bytes are read raw so that they can be rewritten under a name that is not UTF-8.
  const QByteArray docx = test::ReadRawFile(PathBytes(test::Fixture(QStringLiteral("docx/testWORD.docx"))));
  const struct {
    QByteArray name;
    QByteArray content;
    const char* shown;
    bool html;
  } cases[] = {
      {"r\xe9sum\xe9.txt", "acute\n", "acute", false},
      {"r\xe8sum\xe8.txt", "grave\n", "grave", false},
      {"p\xe2ge.htm", "<p>kiwi</p>", "<p>kiwi</p>", true},
      {"W\xf6rd.docx", docx, "Signature", true},
  };
  // All files are written before any is prepared, so that each lookup must tell apart names
  // differing only in their non-UTF-8 bytes.
  for (const auto& c : cases) test::WriteRawFile(PathBytes(dir) + c.name, c.content);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    // PathFromBytes carries the raw name into a QString path, which PrepareResultFile must map
    // back to the same file.
    const PreparedFile prepared = PrepareResultFile(dir + PathFromBytes(c.name), m_converter, temp);
    ASSERT_TRUE(prepared.ok());
    EXPECT_EQ(prepared.html, c.html);
    EXPECT_TRUE(ReadPreparedFile(prepared).value_or(QString()).contains(QString::fromUtf8(c.shown)));
  }
  // The tree is removed by its byte path, in the same way the files were written.
  test::RemoveRawTree(PathBytes(dir));
}

}  // namespace
}  // namespace tavik
