// Index creation into the shared index on a real throwaway server: several
// writers at once over overlapping trees, a server that goes away mid-run,
// refused credentials and a role that may only read. What a run leaves is
// checked against the local store's index of the same tree.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include "indexer/testsupport/index_harness.h"
#include "storage/postgres_schema.h"
#include "storage/testsupport/pg_cluster.h"
#include "text/word_extraction.h"

namespace tavik {
namespace {

using test::IndexHarness;
using test::PgRole;
using test::Place;

// A word of letters only, so the stemmer leaves it as it is.
QString Token(int n) {
  QString word = QStringLiteral("zq");
  for (int i = 0; i < 3; ++i, n /= 26) word += QChar(u'a' + n % 26);
  return word;
}

// Four folders of eight files; neighbouring files share most of their words.
std::map<QString, QString> Corpus() {
  std::map<QString, QString> files;
  for (int folder = 0; folder < 4; ++folder)
    for (int file = 0; file < 8; ++file) {
      QStringList words;
      const int n = folder * 8 + file;
      for (int w = 0; w < 40; ++w) words << Token((n * 7 + w * 3) % 150);
      words << Token(500 + n);  // a word of its own
      files[QStringLiteral("f%1/doc%2.txt").arg(folder).arg(file)] = words.join(QLatin1Char(' '));
    }
  return files;
}

QStringList CorpusWords() {
  QSet<QString> words;
  for (const auto& [name, text] : Corpus())
    for (const QString& w : IndexWords(text, [](const QString&) { return false; })) words.insert(w);
  return QStringList(words.begin(), words.end());
}

void WriteCorpus(const QString& root) {
  for (const auto& [name, text] : Corpus()) {
    const QString path = root + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    test::WriteFile(path, text.toUtf8());
  }
}

// Every (word, source, table, field, record) the index holds for the corpus's words.
std::set<Place> Dump(IndexHarness& h, const QStringList& words) {
  std::set<Place> all;
  for (const QString& w : words) {
    std::set<Place> places = h.PlacesOf(w);
    all.insert(places.begin(), places.end());
  }
  return all;
}

class SharedIndexTest : public test::PgTestCase {
 protected:
  void SetUp() override {
    PgTestCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(tree.isValid());
    WriteCorpus(Root());
    reference.Create(Root());
    expected = Dump(reference, CorpusWords());
    ASSERT_FALSE(expected.empty());
    // The owner makes the schema; writers and readers get only the grants.
    owner = std::make_unique<IndexHarness>(Connection(PgRole::Owner));
    ASSERT_TRUE(owner->wordIndex.IsOpen()) << owner->wordIndex.LastError().message().toStdString();
    ASSERT_TRUE(cluster
                    ->AdminExecute(database, ServerGrants(test::PgCluster::RoleName(PgRole::Writer),
                                                          test::PgCluster::RoleName(PgRole::Reader)))
                    .ok());
  }
  QString Root() const { return tree.path() + u'/'; }

  QTemporaryDir tree;
  IndexHarness reference;  // the local store's index of the same tree
  std::set<Place> expected;
  std::unique_ptr<IndexHarness> owner;
};

TEST_F(SharedIndexTest, ConcurrentWritersLeaveOneCompleteCopy) {
  // Two over the whole tree, two over parts of it: every file is written by
  // at least two of them at about the same moment.
  const QString dirs[] = {Root(), Root(), Root() + QStringLiteral("f1/"), Root() + QStringLiteral("f2/")};
  std::vector<std::unique_ptr<IndexHarness>> writers;
  for (size_t i = 0; i < std::size(dirs); ++i) {
    writers.push_back(std::make_unique<IndexHarness>(Connection(PgRole::Writer)));
    ASSERT_TRUE(writers.back()->wordIndex.IsOpen())
        << writers.back()->wordIndex.LastError().message().toStdString();
  }
  std::vector<std::thread> threads;
  for (size_t i = 0; i < writers.size(); ++i)
    threads.emplace_back([&writers, &dirs, i] { writers[i]->Create(dirs[i]); });
  for (std::thread& t : threads) t.join();
  for (const auto& w : writers)
    for (const QString& m : w->log.Texts())
      EXPECT_FALSE(m.startsWith(QLatin1String("ERROR"))) << m.toStdString();

  IndexHarness check(Connection(PgRole::Reader));
  ASSERT_TRUE(check.wordIndex.IsOpen());
  EXPECT_EQ(Dump(check, CorpusWords()), expected);
  Result<WordIndexCounts> here = reference.wordIndex.Counts();
  Result<WordIndexCounts> there = check.wordIndex.Counts();
  ASSERT_TRUE(here.ok() && there.ok());
  EXPECT_EQ(there->words, here->words);          // one id per word
  EXPECT_EQ(there->sources, here->sources);      // one row per source
  EXPECT_EQ(there->locations, here->locations);  // no location twice
  for (const SourceRecord& s : check.wordIndex.Sources())
    EXPECT_GT(s.lastUpdated.date().year(), 1900) << s.source.toStdString();
}

TEST_F(SharedIndexTest, AServerThatGoesAwayMidRunLeavesNothingHalfDone) {
  IndexHarness writer(Connection(PgRole::Writer));
  ASSERT_TRUE(writer.wordIndex.IsOpen());
  bool killed = false;
  writer.pump.onPump = [&] {
    if (!killed && writer.pump.count == 40) killed = cluster->Kill().ok();
  };
  writer.Create(Root());
  ASSERT_TRUE(killed) << "the run ended before the server could be stopped";
  EXPECT_EQ(writer.wordIndex.LastError().kind(), ErrorKind::Disconnected)
      << writer.wordIndex.LastError().message().toStdString();
  EXPECT_TRUE(
      writer.log.Texts().join(u'\n').contains(QLatin1String("connection to the word index server was lost")))
      << writer.log.Texts().join(u'\n').toStdString();
  EXPECT_FALSE(writer.wordIndex.IsOpen());
  ASSERT_TRUE(cluster->Restart().ok());

  // Every source the server counts as indexed holds all its words; the others
  // are indexed by the next run.
  writer.pump.onPump = nullptr;
  ASSERT_TRUE(writer.wordIndex.OpenWordIndexDb(writer.state.SetupDir));
  const std::set<Place> after = Dump(writer, CorpusWords());
  int complete = 0;
  for (const SourceRecord& s : writer.wordIndex.Sources()) {
    if (s.lastUpdated.date().year() <= 1900) continue;
    ++complete;
    std::set<Place> want, have;
    for (const Place& p : expected)
      if (std::get<1>(p) == s.source) want.insert(p);
    for (const Place& p : after)
      if (std::get<1>(p) == s.source) have.insert(p);
    EXPECT_EQ(have, want) << s.source.toStdString();
  }
  EXPECT_LT(complete, int(Corpus().size()));
  writer.Create(Root());
  EXPECT_EQ(Dump(writer, CorpusWords()), expected);
}

// Files changed since they were indexed keep exactly their new words on the
// server too: one loses many words and gains a few, one swaps a word.
TEST_F(SharedIndexTest, ChangedFilesKeepExactlyTheirNewWords) {
  IndexHarness writer(Connection(PgRole::Writer));
  ASSERT_TRUE(writer.wordIndex.IsOpen()) << writer.wordIndex.LastError().message().toStdString();
  auto tokens = [](int from, int to) {
    QStringList words;
    for (int n = from; n < to; ++n) words << Token(n);
    return words;
  };
  const QString big = Root() + QStringLiteral("f0/big.txt");
  test::WriteFile(big, tokens(1000, 1200).join(u' ').toUtf8());
  writer.Create(Root());

  const QDateTime later = QDateTime::currentDateTime().addSecs(3600);
  test::WriteFile(big, (tokens(1000, 1120) + tokens(1300, 1310)).join(u' ').toUtf8());
  IndexHarness::SetModified(big, later);
  const QString doc = Root() + QStringLiteral("f1/doc3.txt");
  QStringList docWords = Corpus().at(QStringLiteral("f1/doc3.txt")).split(u' ');
  docWords.removeFirst();
  docWords << Token(2000);
  test::WriteFile(doc, docWords.join(u' ').toUtf8());
  IndexHarness::SetModified(doc, later);
  writer.Create(Root());

  IndexHarness fresh;  // a first index of the changed tree
  fresh.Create(Root());
  const QStringList words = CorpusWords() + tokens(1000, 1200) + tokens(1300, 1310) + tokens(2000, 2001);
  const std::set<Place> now = Dump(fresh, words);
  EXPECT_EQ(Dump(writer, words), now);
  EXPECT_TRUE(writer.PlacesOf(Token(1150)).empty()) << "a lost word is gone";
  EXPECT_FALSE(writer.PlacesOf(Token(1305)).empty()) << "a gained word is there";
}

TEST_F(SharedIndexTest, RefusedCredentialsSayWhyAndNeverThePassword) {
  const QString wrong = QStringLiteral("NotThePassword-%1").arg(database);
  IndexHarness refused(cluster->ConnectionString(PgRole::Writer, database, wrong));
  EXPECT_FALSE(refused.opened);
  EXPECT_FALSE(refused.wordIndex.IsOpen());
  const QString why = refused.wordIndex.LastError().message();
  EXPECT_TRUE(why.contains(QLatin1String("password authentication failed"))) << why.toStdString();
  EXPECT_FALSE(why.contains(wrong));
  for (const QString& m : refused.log.Texts()) EXPECT_FALSE(m.contains(wrong)) << m.toStdString();
}

TEST_F(SharedIndexTest, AReadOnlyRoleSearchesButCannotIndex) {
  owner->Create(Root());
  IndexHarness reader(Connection(PgRole::Reader));
  ASSERT_TRUE(reader.wordIndex.IsOpen()) << reader.wordIndex.LastError().message().toStdString();
  EXPECT_EQ(Dump(reader, CorpusWords()), expected);

  test::WriteFile(Root() + QStringLiteral("f0/new.txt"), "zqnew words");
  reader.Create(Root());
  EXPECT_TRUE(reader.log.Texts(kIndexLog).join(u'\n').contains(QLatin1String("may only read the word index")))
      << reader.log.Texts().join(u'\n').toStdString();
  EXPECT_EQ(Dump(owner.operator*(), CorpusWords()), expected);
  EXPECT_EQ(owner->wordIndex.GetWordId(QStringLiteral("zqnew")), -1);
}

}  // namespace
}  // namespace tavik
