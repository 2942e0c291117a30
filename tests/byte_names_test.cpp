// Names that are not UTF-8 (Latin-1 names from old shares, bytes from unpacked
// archives): every such file is indexed by tavik-cli through each kind of reader
// (plain text, HTML, a zip document, a PDF read by a child program, a file in a
// folder whose own name is not UTF-8), found again by its words, and reported as
// the one text that names exactly its bytes; names that differ only in their
// undecodable bytes stay two sources.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include "common/paths.h"
#include "common/testsupport/test_support.h"
#include "tests/e2e_support.h"

namespace tavik::e2e {
namespace {

class ByteNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    m_setup = MakeDir(m_root, QStringLiteral("setup"));
    m_tree = MakeDir(m_root, QStringLiteral("tree"));
  }
  void TearDown() override { test::RemoveRawTree(PathBytes(m_tree)); }

  // The sources a one-word search finds, as stored.
  QStringList Found(const QString& word) {
    const CliResult r = RunCli({QStringLiteral("--setupdir"), m_setup, QStringLiteral("search"),
                                QStringLiteral("--ignore-max"), QStringLiteral("--json"), word});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList sources;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.out.toUtf8()).array())
      sources << v.toObject()[QStringLiteral("Source")].toString();
    return sources;
  }

  QTemporaryDir m_root;
  QString m_setup, m_tree;
};

TEST_F(ByteNamesTest, EveryNameIsIndexedAndFoundAsItsOwnBytes) {
  const QByteArray pdf = test::ReadRawFile(PathBytes(test::Fixture(QStringLiteral("pdf/testPDF.pdf"))));
  const QByteArray docx = test::ReadRawFile(PathBytes(test::Fixture(QStringLiteral("docx/testWORD.docx"))));
  const struct {
    QByteArray name;  // under the tree
    QByteArray content;
    const char* word;  // found in this file only
  } files[] = {
      {"caf\xe9.txt", "qzxcafe sharedword\n", "qzxcafe"},
      // One name with é in Latin-1, one with è: U+FFFD would make them one name.
      {"r\xe9sum\xe9.txt", "qzxacute sharedword\n", "qzxacute"},
      {"r\xe8sum\xe8.txt", "qzxgrave sharedword\n", "qzxgrave"},
      {"valid \xc3\xa9 and latin \xe9.htm", "<p>qzxmixed <b>sharedword</b></p>\n", "qzxmixed"},
      {"d\xfcr\xff/inner \x80.txt", "qzxinner sharedword\n", "qzxinner"},
      {"Rep\xf6rt.pdf", pdf, "toolkit"},
      {"W\xf6rd \xa7.docx", docx, "signature"},
  };
  test::MakeRawDir(PathBytes(m_tree) + "d\xfcr\xff");
  for (const auto& f : files) test::WriteRawFile(PathBytes(m_tree) + f.name, f.content);

  const CliResult indexed = RunCli(IndexArgs(m_setup, m_tree));
  ASSERT_EQ(indexed.exitCode, 0) << indexed.err.toStdString();
  EXPECT_FALSE(indexed.out.contains(QStringLiteral("WARNING: ") + m_tree)) << indexed.out.toStdString();

  QSet<QString> sources;
  for (const auto& f : files) {
    SCOPED_TRACE(f.name.toStdString());
    const QString path = m_tree + PathFromBytes(f.name);
    EXPECT_TRUE(Found(QString::fromLatin1(f.word)).contains(path));
    EXPECT_EQ(PathBytes(path), PathBytes(m_tree) + f.name);
    sources.insert(path);
  }
  EXPECT_EQ(sources.size(), qsizetype(std::size(files)));
  EXPECT_EQ(Found(QStringLiteral("sharedword")).size(), 5);
  // The index holds each file once.
  EXPECT_EQ(DumpWordIndex(m_setup).sources.size(), qsizetype(std::size(files)));

  // A second run finds every file unchanged, as the names name them again.
  const CliResult again = RunCli(IndexArgs(m_setup, m_tree));
  EXPECT_TRUE(again.out.contains(QStringLiteral("0 sources indexed, 7 unchanged, 0 failed")))
      << again.out.toStdString();
}

}  // namespace
}  // namespace tavik::e2e
