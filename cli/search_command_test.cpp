// tavik-cli search, senses and queries over a setup directory made by the test:
// the one-line output with its escapes, JSON, filters, synonyms, saving and the
// listing of saved queries, and usage errors.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cli/cli.h"
#include "common/testsupport/test_support.h"
#include "storage/word_index.h"
#include "text/word_extraction.h"

namespace tavik::cli {
namespace {

// Each test gets a fresh temporary setup directory whose word index holds three files, each file's
// words at record 0, field 0.
class SearchCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    test::RecordingLog log;
    // The index and its log are local to SetUp and close when it returns, so each CLI run opens
    // the store itself.
    WordIndex index(log);
    ASSERT_TRUE(index.OpenWordIndexDb(Dir()));
    // The tab in this file name checks that fields are escaped in the line output.
    AddFile(index, QStringLiteral("tab\there.txt"), QStringLiteral("red apples"));
    AddFile(index, QStringLiteral("plain.html"), QStringLiteral("red apples and pears"));
    AddFile(index, QStringLiteral("pears.txt"), QStringLiteral("pears"));
  }
  // Ends with "/" because file names are appended to it directly, and it is also the setup
  // directory given to the CLI.
  QString Dir() const { return m_dir.path() + QLatin1Char('/'); }
  void AddFile(WordIndex& index, const QString& name, const QString& text) {
    QFile f(Dir() + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();
    bool changed = false;
    ASSERT_TRUE(index.AddOrUpdateSource(f.fileName(), kFileTableName, QDateTime::currentDateTime(), changed));
    const qint64 source = index.GetSourceId(f.fileName(), kFileTableName);
    // Every word gets the same location (source, 0, 0), which is why the tests expect "0\t0" and
    // RecordId and FieldId 0.
    for (const QString& w : IndexWords(text, {})) {
      index.AddWord(w);
      ASSERT_TRUE(index.AddWordLocation(index.GetWordId(w), source, 0, 0));
    }
  }
  // Clears both buffers first, so each check sees only this run's output, and puts --setupdir in
  // front so every run uses the fixture's directory.
  int Cli(QStringList args) {
    m_out.clear();
    m_err.clear();
    QTextStream out(&m_out), err(&m_err);
    args.prepend(Dir());
    args.prepend(QStringLiteral("--setupdir"));
    const int rc = cli::Run(args, out, err);
    // QTextStream buffers its output; without flushing, the buffers could still be missing text
    // when they are checked.
    out.flush();
    err.flush();
    return rc;
  }

  QTemporaryDir m_dir;
  QString m_out, m_err;
};

TEST_F(SearchCommandTest, PrintsOneEscapedLinePerLocationAndTheLogOnStandardError) {
  ASSERT_EQ(Cli({QStringLiteral("search"), QStringLiteral("Red"), QStringLiteral("apple")}), kExitOk)
      << m_err.toStdString();
  // The directory path is escaped like the names, so a tab in the temporary path would not break
  // the expected text.
  EXPECT_EQ(m_out, Dir().replace(u'\t', QStringLiteral("\\t")) +
                       QStringLiteral("tab\\there.txt\t<file>\t0\t0\n") + Dir() +
                       QStringLiteral("plain.html\t<file>\t0\t0\n"));
  EXPECT_TRUE(m_err.contains(QStringLiteral("Completed search query.  2 records retrieved.")));

  // Three files contain "pears" or "red", and --max=2 cuts the output to two lines.
  ASSERT_EQ(Cli({QStringLiteral("search"), QStringLiteral("--type"), QStringLiteral("any"),
                 QStringLiteral("--max=2"), QStringLiteral("pears"), QStringLiteral("red")}),
            kExitOk);
  EXPECT_EQ(m_out.count(u'\n'), 2);
  EXPECT_TRUE(m_out.startsWith(Dir() + QStringLiteral("plain.html")));
}

TEST_F(SearchCommandTest, JsonCarriesTheStoredValuesAndTheResultLabel) {
  // --ext html leaves out both .txt files, so only plain.html is left.
  ASSERT_EQ(Cli({QStringLiteral("search"), QStringLiteral("--json"), QStringLiteral("--ext"),
                 QStringLiteral("html"), QStringLiteral("apples")}),
            kExitOk);
  const QJsonArray results = QJsonDocument::fromJson(m_out.toUtf8()).array();
  ASSERT_EQ(results.size(), 1);
  const QJsonObject r = results[0].toObject();
  EXPECT_EQ(r[QStringLiteral("Source")].toString(), Dir() + QStringLiteral("plain.html"));
  EXPECT_EQ(r[QStringLiteral("TableName")].toString(), QStringLiteral("<file>"));
  EXPECT_EQ(r[QStringLiteral("RecordId")].toInt(), 0);
  EXPECT_EQ(r[QStringLiteral("FieldId")].toInt(), 0);
  EXPECT_EQ(r[QStringLiteral("Label")].toString(),
            QStringLiteral("Result1. <") + Dir() + QStringLiteral("plain.html>-<<file>>-<1, 1>"));
}

TEST_F(SearchCommandTest, SynonymsWidenTheQueryAndSavedQueriesAreListedAsTheTreeShowsThem) {
  // No search has saved anything yet, so the personal store does not exist; queries prints nothing
  // and still exits with 0.
  ASSERT_EQ(Cli({QStringLiteral("queries")}), kExitOk);
  EXPECT_TRUE(m_out.isEmpty());
  // "Pear=apple" is lower-cased to match the query word, so the results for "apple" are added and
  // three locations are printed.
  ASSERT_EQ(Cli({QStringLiteral("search"), QStringLiteral("--save"), QStringLiteral("--synonyms"),
                 QStringLiteral("Pear=apple"), QStringLiteral("pear")}),
            kExitOk)
      << m_err.toStdString();
  EXPECT_EQ(m_out.count(u'\n'), 3);
  ASSERT_EQ(Cli({QStringLiteral("queries")}), kExitOk);
  const QStringList lines = m_out.split(u'\n', Qt::SkipEmptyParts);
  // One line for the saved query and one indented line for each of its three results.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], QStringLiteral("T-All(3) [ pear ]"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("  Result1. <")));
}

TEST_F(SearchCommandTest, UsageErrorsAndRefusedQueries) {
  // The cases in order: no words, an unknown type, a max of 0, a size without a colon, a date
  // without a comma, a synonym with no word, an unknown option, an argument to queries, and senses
  // with no word.
  const QStringList bad[] = {
      {QStringLiteral("search")},
      {QStringLiteral("search"), QStringLiteral("--type"), QStringLiteral("some"), QStringLiteral("x")},
      {QStringLiteral("search"), QStringLiteral("--max"), QStringLiteral("0"), QStringLiteral("x")},
      {QStringLiteral("search"), QStringLiteral("--size"), QStringLiteral("abc"), QStringLiteral("x")},
      {QStringLiteral("search"), QStringLiteral("--date"), QStringLiteral("2020-01-01"), QStringLiteral("x")},
      {QStringLiteral("search"), QStringLiteral("--synonyms"), QStringLiteral("=x"), QStringLiteral("x")},
      {QStringLiteral("search"), QStringLiteral("--colour"), QStringLiteral("x")},
      {QStringLiteral("queries"), QStringLiteral("x")},
      {QStringLiteral("senses")},
  };
  for (const QStringList& args : bad) EXPECT_EQ(Cli(args), kExitUsage) << args.join(u' ').toStdString();
  // After "--", "--,!" is a word, so parsing accepts it; the search then refuses it, which gives
  // exit 1 and nothing on standard output.
  EXPECT_EQ(Cli({QStringLiteral("search"), QStringLiteral("--"), QStringLiteral("--,!")}), kExitFailure);
  EXPECT_TRUE(m_err.contains(QStringLiteral("No valid search words entered.")));
  EXPECT_TRUE(m_out.isEmpty());
  // The fixture's setup directory has no thesaurus, so opening it fails.
  EXPECT_EQ(Cli({QStringLiteral("senses"), QStringLiteral("house")}), kExitFailure) << "no thesaurus here";

  QTemporaryDir empty;
  QTextStream out(&m_out), err(&m_err);
  EXPECT_EQ(
      cli::Run({QStringLiteral("--setupdir"), empty.path(), QStringLiteral("search"), QStringLiteral("x")},
               out, err),
      kExitFailure);
  // The directory has no word index, so the search fails and must not leave a new store behind.
  EXPECT_FALSE(QFile::exists(empty.path() + QStringLiteral("/WordIndex.mdb"))) << "a search creates no store";
}

}  // namespace
}  // namespace tavik::cli
