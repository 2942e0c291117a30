// Names and queries that carry quotes, "%", ";", control characters, leading
// dashes, SQL text or bytes that are not UTF-8: whatever a name or a query holds
// is data. Every file is indexed and found again by `tavik-cli search` with its
// path printed as stored (escaped as the manual says), names that are not UTF-8
// too; queries made of SQL text find
// nothing they should not, and leave both stores as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>

#include "common/paths.h"
#include "common/testsupport/test_support.h"
#include "tests/e2e_support.h"

namespace tavik::e2e {
namespace {

// The manual's escapes of a result field.
QString Escaped(QString text) {
  return text.replace(u'\\', QStringLiteral("\\\\"))
      .replace(u'\t', QStringLiteral("\\t"))
      .replace(u'\r', QStringLiteral("\\r"))
      .replace(u'\n', QStringLiteral("\\n"));
}

// The index log shows a control character in a name as "?".
QString OneLine(QString text) {
  for (QChar& c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = u'?';
  return text;
}

// Names that are not UTF-8 are made through their bytes.
void WriteBytes(const QByteArray& path, const QByteArray& bytes) {
  FILE* file = std::fopen(path.constData(), "wb");
  ASSERT_NE(file, nullptr) << path.toStdString();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
  std::fclose(file);
}

class HostileNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    m_setup = m_root.filePath(QStringLiteral("setup")) + u'/';
    // The tree itself starts with a dash and holds quotes, "%" and ";".
    m_tree = m_root.filePath(QStringLiteral("-tree 'x' 100%; --")) + u'/';
    ASSERT_TRUE(QDir().mkpath(m_setup));
    ASSERT_TRUE(QDir().mkpath(m_tree));
  }
  QStringList Search(const QStringList& query, int* exitCode = nullptr) {
    const CliResult r =
        RunCli(QStringList{QStringLiteral("--setupdir"), m_setup, QStringLiteral("search")} + query);
    EXPECT_FALSE(r.crashed || r.timedOut);
    if (exitCode) *exitCode = r.exitCode;
    m_lastErr = r.err;
    return r.out.split(u'\n', Qt::SkipEmptyParts);
  }

  QTemporaryDir m_root;
  QString m_setup, m_tree, m_lastErr;
};

TEST_F(HostileNamesTest, EveryNameIsIndexedAndFoundAgainAsStored) {
  const QString names[] = {
      QStringLiteral("it's \"quoted\".txt"),
      QStringLiteral("100% sure_%s%n.txt"),
      QStringLiteral("semi;colon'; DROP TABLE tblSources; --.txt"),
      QStringLiteral("new\nline.txt"),
      QStringLiteral("tab\there.txt"),
      QStringLiteral("cr\rname.html"),
      QStringLiteral("back\\slash.txt"),
      QStringLiteral("-leading dash.txt"),
      QStringLiteral("--help.txt"),
      QStringLiteral(" leading and trailing blank .txt"),
      QStringLiteral("*?[glob] $(echo no) `no`.txt"),
      QString::fromUtf8("caf\xc3\xa9 na\xc3\xafve.txt"),   // composed
      QString::fromUtf8("cafe\xcc\x81 na\xc3\xafve.txt"),  // decomposed: another name
      QStringLiteral("-dir 'x'/inner.txt"),
      QStringLiteral("dir;%_\n\"q\"/inner.txt"),
      QStringLiteral("--/inner.txt"),
  };
  std::vector<std::pair<QString, QString>> files;  // path, its one word
  for (size_t i = 0; i < std::size(names); ++i) {
    const QString path = m_tree + names[i];
    QDir().mkpath(QFileInfo(path).path());
    const QString word = QStringLiteral("qzx") + QChar(u'a' + int(i / 26)) + QChar(u'a' + int(i % 26));
    test::WriteFile(path, (word + QStringLiteral(" sharedword\n")).toUtf8());
    files.emplace_back(path, word);
  }
  // Names that are not UTF-8: a file, and a directory with a file inside.
  const QByteArray tree = QFile::encodeName(m_tree);
  WriteBytes(tree + "bad\xff.txt", "qzxbadname\n");
  ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(tree + "ok")));
  ASSERT_EQ(::mkdir((tree + "bad\xfe"
                            "dir")
                        .constData(),
                    0755),
            0);
  WriteBytes(tree +
                 "bad\xfe"
                 "dir/inner.txt",
             "qzxbaddir\n");

  const CliResult indexed = RunCli(IndexArgs(m_setup, m_tree));
  ASSERT_EQ(indexed.exitCode, 0) << indexed.err.toStdString();
  for (const auto& [path, word] : files)
    EXPECT_TRUE(indexed.out.contains(QStringLiteral("Searching : ") + OneLine(path) + u'\n'))
        << path.toStdString();
  EXPECT_FALSE(indexed.out.contains(QStringLiteral("WARNING: ") + m_tree)) << indexed.out.toStdString();
  EXPECT_FALSE(indexed.out.contains(QStringLiteral("ERROR")));

  for (const auto& [path, word] : files) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(Search({word}), QStringList{Escaped(path) + QStringLiteral("\t<file>\t0\t0")});
    const CliResult json = RunCli(
        {QStringLiteral("--setupdir"), m_setup, QStringLiteral("search"), QStringLiteral("--json"), word});
    const QJsonArray results = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].toObject()[QStringLiteral("Source")].toString(), path);
  }
  EXPECT_EQ(Search({QStringLiteral("--ignore-max"), QStringLiteral("sharedword")}).size(),
            qsizetype(files.size()));
  // Names that are not UTF-8 are found as the texts that name their bytes.
  EXPECT_EQ(Search({QStringLiteral("qzxbadname")}),
            QStringList{Escaped(PathFromBytes(tree + "bad\xff.txt")) + QStringLiteral("\t<file>\t0\t0")});
  EXPECT_EQ(Search({QStringLiteral("qzxbaddir")}),
            QStringList{Escaped(PathFromBytes(tree + "bad\xfe"
                                                     "dir/inner.txt")) +
                        QStringLiteral("\t<file>\t0\t0")});
  // QTemporaryDir cannot remove what it cannot name.
  ::unlink((tree + "bad\xfe"
                   "dir/inner.txt")
               .constData());
  ::rmdir((tree + "bad\xfe"
                  "dir")
              .constData());
  ::unlink((tree + "bad\xff.txt").constData());
}

TEST_F(HostileNamesTest, QueriesOfSqlTextChangeNothing) {
  test::WriteFile(m_tree + QStringLiteral("plain.txt"), "robert tables\n");
  test::WriteFile(m_tree + QStringLiteral("sql.txt"),
                  "Robert'); DROP TABLE tblWords;-- 50% under_score LIKE 'x%' ESCAPE\n");
  ASSERT_EQ(RunCli(IndexArgs(m_setup, m_tree)).exitCode, 0);
  const IndexDump before = DumpWordIndex(m_setup);
  ASSERT_FALSE(before.locations.isEmpty());

  const QString sql = QStringLiteral("'; DROP TABLE tblWord; --");
  struct Case {
    QStringList query;
    qsizetype results;  // -1: refused as holding no search words
  } cases[] = {
      // sql.txt holds "drop", "table" and "tblWords", whose stem is "tblWord".
      {{sql}, 1},
      // "drop" and "table" are words of sql.txt, "tables" one of plain.txt.
      {{QStringLiteral("--type"), QStringLiteral("any"), sql}, 2},
      {{QStringLiteral("--type"), QStringLiteral("ephrase"), sql}, 0},
      {{QStringLiteral("%")}, -1},
      {{QStringLiteral("_")}, -1},
      {{QStringLiteral("'")}, -1},
      {{QStringLiteral("%%")}, -1},
      {{QStringLiteral("rob%")}, 0},
      {{QStringLiteral("robe_t")}, 0},
      {{QStringLiteral("\"robert\" OR 1=1")}, 0},
      {{QStringLiteral("' OR '1'='1")}, 0},
      {{QStringLiteral("--type"), QStringLiteral("iphrase"), QStringLiteral("x%' ESCAPE '")}, 1},
      // Found by its words, and stored with them.
      {{QStringLiteral("--save"), QStringLiteral("--type"), QStringLiteral("any"),
        QStringLiteral("robert'); DROP TABLE tblWords;--")},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query.join(u' ').toStdString());
    int code = 0;
    const QStringList lines = Search(c.query, &code);
    if (c.results < 0) {
      EXPECT_EQ(code, 1);
      EXPECT_TRUE(m_lastErr.contains(QStringLiteral("No valid search words entered.")))
          << m_lastErr.toStdString();
      EXPECT_EQ(lines, QStringList());
    } else {
      EXPECT_EQ(code, 0) << m_lastErr.toStdString();
      EXPECT_EQ(lines.size(), c.results) << lines.join(u'\n').toStdString();
    }
  }
  EXPECT_EQ(CheckStores(m_setup), QStringLiteral("WordIndex.mdb: ok; Personal.mdb: ok"));
  EXPECT_EQ(FirstDifference(DumpWordIndex(m_setup), before), QString());
  const CliResult saved = RunCli({QStringLiteral("--setupdir"), m_setup, QStringLiteral("queries")});
  EXPECT_TRUE(saved.out.contains(QStringLiteral(") [ robert drop table tblwords ]\n")))
      << saved.out.toStdString();
}

}  // namespace
}  // namespace tavik::e2e
