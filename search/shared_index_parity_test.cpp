// The shared index on a real server holds and finds exactly what the local store
// does: the same small corpus indexed into both gives the same words, sources and
// locations, and every kind of query (with and without thesaurus groups and a
// result filter) the same results, spelled out by path since ids are each
// engine's own.
#include <gtest/gtest.h>

#include <set>

#include "indexer/convert/document_text.h"
#include "indexer/testsupport/index_harness.h"
#include "search/boolean_search.h"
#include "search/phrase_search.h"
#include "storage/testsupport/pg_cluster.h"
#include "storage/word_index.h"
#include "text/word_extraction.h"

namespace tavik {
namespace {

using test::IndexHarness;
using test::Place;

// Files of the corpus: shared words, capitals, punctuation, a word too long to
// keep, accented letters, and text that looks like SQL.
const std::pair<const char*, const char*> kFiles[] = {
    {"keep/one.txt", "The quick brown fox jumps over the lazy dog.\nAlpha beta gamma."},
    {"keep/two.txt", "Alpha and BETA went home; the dog stayed. Café au lait."},
    {"keep/deep/three.txt", "Gamma rays, delta waves: a quick look at real-time systems."},
    {"other/four.txt", "It's; DROP TABLE tblWords; -- the lazy dog barked at the quick fox"},
    {"other/five.txt",
     "CAFÉ society meets the brown bear near delta county with "
     "supercalifragilisticexpialidociousandthensomemorelettersbeyondfifty"},
    {"other/six.txt", "automobile car motorcar vehicle; beta testing of the automobile"},
};

// Every word of the corpus as the indexer makes it.
QStringList CorpusWords() {
  QSet<QString> words;
  for (const auto& [name, text] : kFiles)
    for (const QString& w : IndexWords(QString::fromUtf8(text), [](const QString&) { return false; }))
      words.insert(w);
  return QStringList(words.begin(), words.end());
}

// Passes only sources below a "keep" folder.
class KeepFilter final : public SourceFilter {
 public:
  bool PassesFilter(const QString& path, const QStringList&) const override {
    return path.contains(QLatin1String("/keep/"));
  }
};

struct QueryCase {
  const char* name;
  int kind;  // 1 all, 2 any, 3 intelligent phrase, 4 exact phrase, 5 all thesaurus, 6 any thesaurus
  const char* text;
  std::vector<QStringList> synonyms;  // thesaurus groups, one per word
  bool filtered;
};

class SharedIndexParityTest : public test::PgTestCase {
 protected:
  void SetUp() override {
    PgTestCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    server = std::make_unique<IndexHarness>(Connection(test::PgRole::Owner));
    ASSERT_TRUE(server->wordIndex.IsOpen()) << server->wordIndex.LastError().message().toStdString();
    for (IndexHarness* h : {&local, server.get()}) {
      for (const auto& [name, text] : kFiles) h->Write(QString::fromUtf8(name), QByteArray(text));
      h->Create();
    }
  }

  // The query's results spelled out, in the order the search gave them.
  std::vector<Place> Run(IndexHarness& h, const QueryCase& c) {
    state.SearchBusy = true;
    state.IgnoreMaxResults = true;
    KeepFilter keep;
    BooleanSearch boolean(h.wordIndex, c.filtered ? &keep : nullptr, state, log, pump);
    PhraseSearch phrase(
        boolean, h.wordIndex, [](const QString&) { return false; }, log,
        [](const QString& path) -> Result<QString> { return ExtractText(path); },
        [](const SourceRecord&, int, qint64) { return QString(); });
    QueryRecord q;
    const QString text = QString::fromUtf8(c.text);
    q.Query = text;
    const QStringList words = IndexableWords(text, [](const QString&) { return false; });
    for (int i = 0; i < words.size(); ++i)
      q.Words.push_back(
          QueryWord{words[i], i < int(c.synonyms.size()) ? c.synonyms[size_t(i)] : QStringList()});
    switch (c.kind) {
      case 1:
        boolean.AllWordsSearch(q, true);
        break;
      case 2:
        boolean.AnyWordsSearch(q);
        break;
      case 3:
        phrase.IntelligentPhraseSearch(q);
        break;
      case 4:
        phrase.ExactPhraseSearch(q);
        break;
      case 5:
        boolean.AllWordsThesaurusSearch(q);
        break;
      default:
        boolean.AnyWordsThesaurusSearch(q);
        break;
    }
    std::vector<Place> spelled;
    for (const Location& l : q.Locations) spelled.push_back(h.Spell(QString(), l));
    return spelled;
  }

  // Paths relative to each harness's own tree, so the two can be compared.
  static std::vector<Place> Relative(IndexHarness& h, std::vector<Place> places) {
    for (Place& p : places) std::get<1>(p).remove(0, h.root().size());
    return places;
  }

  IndexHarness local;
  std::unique_ptr<IndexHarness> server;
  SharedState state;
  test::RecordingLog log;
  test::CountingPump pump;
};

TEST_F(SharedIndexParityTest, TheSameCorpusGivesTheSameIndex) {
  Result<WordIndexCounts> a = local.wordIndex.Counts();
  Result<WordIndexCounts> b = server->wordIndex.Counts();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->words, b->words);
  EXPECT_EQ(a->sources, b->sources);
  EXPECT_EQ(a->locations, b->locations);
  EXPECT_EQ(b->sources, qint64(std::size(kFiles)));

  std::set<std::pair<QString, QString>> localSources, serverSources;
  for (const SourceRecord& s : local.wordIndex.Sources())
    localSources.insert({s.source.mid(local.root().size()), s.tableName});
  for (const SourceRecord& s : server->wordIndex.Sources()) {
    serverSources.insert({s.source.mid(server->root().size()), s.tableName});
    EXPECT_GT(s.lastUpdated.date().year(), 1900) << s.source.toStdString();
  }
  EXPECT_EQ(localSources, serverSources);

  for (const QString& word : CorpusWords()) {
    const std::set<Place> here = local.PlacesOf(word);
    const std::set<Place> there = server->PlacesOf(word);
    std::vector<Place> l = Relative(local, {here.begin(), here.end()});
    std::vector<Place> s = Relative(*server, {there.begin(), there.end()});
    EXPECT_EQ(l, s) << word.toStdString();
    EXPECT_EQ(local.wordIndex.GetWordById(local.wordIndex.GetWordId(word)),
              server->wordIndex.GetWordById(server->wordIndex.GetWordId(word)))
        << word.toStdString();
  }
}

TEST_F(SharedIndexParityTest, EveryKindOfQueryFindsTheSame) {
  const QueryCase cases[] = {
      {"all words", 1, "quick dog", {}, false},
      {"all words, one absent", 1, "quick zebra", {}, false},
      {"all words, capitals and accents", 1, "CAFE beta", {}, false},
      {"all words, filtered", 1, "quick dog", {}, true},
      {"any words", 2, "delta lazy", {}, false},
      {"any words, filtered", 2, "delta lazy", {}, true},
      {"intelligent phrase", 3, "quick brown fox", {}, false},
      {"intelligent phrase, filtered", 3, "lazy dog", {}, true},
      {"exact phrase", 4, "the lazy dog", {}, false},
      {"exact phrase with SQL", 4, "DROP TABLE tblWords;", {}, false},
      {"all words, thesaurus",
       5,
       "automobile beta",
       {{QStringLiteral("automobile"), QStringLiteral("car"), QStringLiteral("motorcar")},
        {QStringLiteral("beta")}},
       false},
      {"any words, thesaurus, filtered",
       6,
       "fox dog",
       {{QStringLiteral("fox"), QStringLiteral("bear")}, {QStringLiteral("dog")}},
       true},
  };
  int found = 0;
  for (const QueryCase& c : cases) {
    const std::vector<Place> here = Relative(local, Run(local, c));
    const std::vector<Place> there = Relative(*server, Run(*server, c));
    EXPECT_EQ(here, there) << c.name;
    found += here.empty() ? 0 : 1;
  }
  EXPECT_GE(found, 10);  // the table is not made of empty answers
}

// A searcher finds what another workstation indexed after the searcher opened
// the index: each search reads the sources in its own view.
TEST_F(SharedIndexParityTest, ASearchFindsSourcesOthersAdded) {
  IndexHarness other(Connection(test::PgRole::Owner));
  ASSERT_TRUE(other.wordIndex.IsOpen());
  const QString path = other.Write(QStringLiteral("theirs.txt"), "xylophone quartet");
  other.Create();
  const QueryCase query{"all words", 1, "xylophone quartet", {}, false};
  const std::vector<Place> found = Run(*server, query);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(std::get<1>(found[0]), path);
}

}  // namespace
}  // namespace tavik
