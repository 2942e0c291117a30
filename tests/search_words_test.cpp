// What a person types finds what the files say, through the built tavik-cli: a
// word next to any punctuation, inflected forms, hyphenated words and names with
// an apostrophe; exact phrases with stop words, numbers and punctuation; phrases
// whose words are stemmed away from how they are written, in files and table
// fields alike; a candidate that went away meanwhile; and an index built by the
// earlier word rules, which the next run reads again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/testsupport/test_support.h"
#include "storage/word_index.h"
#include "tests/e2e_support.h"
#include "tests/hostile_files.h"

namespace tavik::e2e {
namespace {

class SearchWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    m_setup = MakeDir(m_root, QStringLiteral("setup"));
    m_tree = MakeDir(m_root, QStringLiteral("tree"));
    // The stop words decide what a phrase may skip and what a query lacks.
    ASSERT_TRUE(QFile::copy(test::BinaryDir() + QStringLiteral("/data/StopWords.mdb"),
                            m_setup + QStringLiteral("StopWords.mdb")))
        << "build the target tavik_data first";
  }
  void Put(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(m_tree + name).path());
    QFile f(m_tree + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  CliResult Index() {
    const CliResult r = RunCli(IndexArgs(m_setup, m_tree));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r;
  }
  // The names of the files found (the part of each source below the tree).
  QStringList Found(const QString& type, const QString& query, CliResult* result = nullptr) {
    const CliResult r = RunCli({QStringLiteral("--setupdir"), m_setup, QStringLiteral("search"),
                                QStringLiteral("--ignore-max"), QStringLiteral("--type"), type, query});
    EXPECT_FALSE(r.crashed || r.timedOut);
    if (result) *result = r;
    QStringList names;
    for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts)) {
      const QStringList fields = line.split(u'\t');
      QString name = fields[0].mid(m_tree.size());
      if (fields.size() > 1 && fields[1] != QLatin1String("<file>")) name += u':' + fields[1];
      names << name;
    }
    names.sort();
    return names;
  }

  // Each query of a table finds exactly its files.
  struct Case {
    const char* type;
    const char* query;
    QStringList files;
  };
  void ExpectFound(std::initializer_list<Case> cases) {
    for (const Case& c : cases)
      EXPECT_EQ(Found(QString::fromUtf8(c.type), QString::fromUtf8(c.query)), c.files)
          << c.type << " " << c.query;
  }

  QTemporaryDir m_root;
  QString m_setup, m_tree;
};

TEST_F(SearchWordsTest, WordsAreFoundWhateverStandsNextToThem) {
  Put(QStringLiteral("memories.txt"), "We keep old memories.");
  Put(QStringLiteral("hyphens.txt"), "A real-time clock sent an e-mail to O'Brien.");
  Put(QStringLiteral("quotes.txt"), "He said \"lighthouse\", then `keeper`: done (finally).");
  Put(QStringLiteral("typographic.html"),
      "<html><body><p>\xe2\x80\x9cWinter\xe2\x80\x9d \xc2\xab"
      "harbour\xc2\xbb "
      "don\xe2\x80\x99t lantern\xe2\x80\x94lamp</p></body></html>");
  Index();
  ExpectFound({
      {"all", "memories", {"memories.txt"}},
      {"all", "memory", {"memories.txt"}},
      {"all", "real-time", {"hyphens.txt"}},
      {"all", "time", {"hyphens.txt"}},
      {"all", "e-mail", {"hyphens.txt"}},
      {"any", "mail", {"hyphens.txt"}},
      {"all", "O'Brien", {"hyphens.txt"}},
      {"all", "brien", {"hyphens.txt"}},
      {"all", "lighthouse keeper", {"quotes.txt"}},
      {"all", "finally", {"quotes.txt"}},
      {"all", "winter harbour", {"typographic.html"}},
      {"all", "lantern lamp", {"typographic.html"}},
      {"any", "memories lamps", {"memories.txt", "typographic.html"}},
      // A number cannot be searched: the other words still are.
      {"all", "keeper 2023", {"quotes.txt"}},
  });
}

TEST_F(SearchWordsTest, AQueryOfStopWordsOrNumbersSaysItHasNoValidWords) {
  Put(QStringLiteral("a.txt"), "the house of cards");
  Index();
  for (const char* type : {"all", "ephrase"}) {
    CliResult r;
    EXPECT_TRUE(Found(QString::fromUtf8(type), QStringLiteral("the of 2023"), &r).isEmpty());
    EXPECT_TRUE(r.err.contains(QStringLiteral("No valid search words entered."))) << r.err.toStdString();
    EXPECT_NE(r.exitCode, 0);
  }
}

TEST_F(SearchWordsTest, PhrasesFindTheirText) {
  Put(QStringLiteral("cards.txt"), "It was a House of Cards, they said.");
  Put(QStringLiteral("cardsapart.txt"), "A house of old cards.");
  Put(QStringLiteral("ark.html"), "<p>Raiders <i>of the</i> Lost Ark</p>");
  Put(QStringLiteral("lock.txt"), "Please release the lock when done.");
  Put(QStringLiteral("big.txt"), "A Big, House stood there.");
  Put(QStringLiteral("kernel.txt"), "Linux version 2.6.32 was released.");
  Put(QStringLiteral("barrier.txt"), "Use a full memory barrier here.");
  Put(QStringLiteral("barriers.txt"), "Memory-barriers order stores.");
  Put(QStringLiteral("happy.txt"), "Happy people, happier places.");
  Put(QStringLiteral("database.txt"), "The database release is out.");
  // A table whose row holds the same words as the document, with stop words.
  const std::vector<DbfField> fields = {{"TITLE", 'C', 30}};
  Put(QStringLiteral("films/films.dbf"), Dbf(fields, {"Raiders of the Lost Ark", "Lost Raiders of Ark"}));
  Index();
  ExpectFound({
      {"ephrase", "house of cards", {"cards.txt"}},
      {"ephrase", "Raiders Of The Lost Ark", {"ark.html"}},
      {"ephrase", "release the lock", {"lock.txt"}},
      {"ephrase", "Big, House", {"big.txt"}},
      {"ephrase", "version 2.6", {"kernel.txt"}},
      {"iphrase", "house cards", {"cards.txt"}},
      {"iphrase", "Raiders Lost Ark", {"ark.html", "films/:films"}},
      {"iphrase", "memory barrier", {"barrier.txt", "barriers.txt"}},
      {"iphrase", "happy people", {"happy.txt"}},
      {"iphrase", "database release", {"database.txt"}},
      {"iphrase", "release lock", {"lock.txt"}},
  });
}

TEST_F(SearchWordsTest, ACandidateThatWentAwayIsPassedOverWithAWarning) {
  Put(QStringLiteral("one.txt"), "house cards");
  Put(QStringLiteral("two.txt"), "house cards");
  Put(QStringLiteral("three.txt"), "house cards");
  Index();
  ASSERT_TRUE(QFile::remove(m_tree + QStringLiteral("two.txt")));
  CliResult r;
  EXPECT_EQ(Found(QStringLiteral("iphrase"), QStringLiteral("house cards"), &r),
            (QStringList{QStringLiteral("one.txt"), QStringLiteral("three.txt")}));
  EXPECT_TRUE(r.err.contains(QStringLiteral("WARNING: ") + m_tree + QStringLiteral("two.txt: ")))
      << r.err.toStdString();
  EXPECT_EQ(r.exitCode, 0);
}

TEST_F(SearchWordsTest, AnIndexOfTheEarlierWordRulesIsReadAgain) {
  Put(QStringLiteral("memories.txt"), "We keep old memories.");
  Put(QStringLiteral("other.txt"), "Nothing changes here.");
  Index();
  {
    // Make it look like an index of the earlier rules, whose sources are up to date.
    NullLog log;
    WordIndex index(log);
    ASSERT_TRUE(index.OpenWordIndexDb(m_setup));
    ASSERT_TRUE(index.SetIndexWordsVersion(0, QDateTime::currentDateTime().addDays(1)));
  }
  const CliResult again = Index();
  const QString said = again.out + again.err;
  EXPECT_TRUE(said.contains(QStringLiteral("every source is indexed again"))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("2 sources indexed, 0 unchanged"))) << said.toStdString();
  EXPECT_TRUE(UpToDateWithoutLocations(m_setup).isEmpty());
  EXPECT_EQ(Found(QStringLiteral("all"), QStringLiteral("memory")),
            QStringList{QStringLiteral("memories.txt")});
  // Once read again, the next run finds nothing to do.
  const CliResult third = Index();
  const QString saidThird = third.out + third.err;
  EXPECT_FALSE(saidThird.contains(QStringLiteral("indexed again")));
  EXPECT_TRUE(saidThird.contains(QStringLiteral("0 sources indexed, 2 unchanged")))
      << saidThird.toStdString();
}

}  // namespace
}  // namespace tavik::e2e
