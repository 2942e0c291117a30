// The shared index on a real server holds and finds exactly what the local store
// does: the same small corpus indexed into both gives the same words, sources and
// locations, and every kind of query (with and without thesaurus groups and a
// result filter) the same results, spelled out by path since ids are each
// engine's own.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <set>

#include "indexer/convert/document_text.h"
#include "indexer/testsupport/index_harness.h"
#include "search/boolean_search.h"
#include "search/phrase_search.h"
#include "storage/postgres_engine.h"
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

// Each search's view follows what another workstation changed in the source
// table since the last one: a row renamed (same count, same ids) and a row removed.
TEST_F(SharedIndexParityTest, ASearchSeesSourcesOthersRenamedOrRemoved) {
  IndexHarness other(Connection(test::PgRole::Owner));
  ASSERT_TRUE(other.wordIndex.IsOpen());
  const QString before = server->root() + QStringLiteral("keep/one.txt");
  const QString after = server->root() + QStringLiteral("keep/uno.txt");
  auto known = [this](const QString& path) {
    WordIndex::SearchView view(server->wordIndex);
    const std::vector<SourceRecord>& sources = server->wordIndex.Sources();
    return std::any_of(sources.begin(), sources.end(),
                       [&](const SourceRecord& s) { return s.source == path; });
  };
  ASSERT_TRUE(known(before));
  ASSERT_TRUE(other.wordIndex.RenameSource(after, before, kFileTableName));
  EXPECT_FALSE(known(before));
  EXPECT_TRUE(known(after));
  ASSERT_TRUE(other.wordIndex.DeleteSource(after, kFileTableName));
  EXPECT_FALSE(known(after));
  EXPECT_EQ(server->wordIndex.SourceCount(), int(std::size(kFiles)) - 1);
}

// A share unmounted or mounted between two searches is seen by the second even
// when nobody changed the source table meanwhile.
TEST_F(SharedIndexParityTest, ASearchSeesAShareMountedOrUnmountedSinceTheLast) {
  class SwitchedView final : public SharedIndexView {
   public:
    QString StoredName(const QString& localPath) const override { return localPath; }
    std::optional<QString> LocalPath(const QString& stored) const override {
      return mounted ? std::optional<QString>(stored) : std::nullopt;
    }
    bool MayRead(const QString&) const override { return true; }
    void Refresh() override { mounted = wanted; }
    bool wanted = true, mounted = true;
  } view;
  WordIndex reader(log, QString(), ServerSqlEngine(), Connection(test::PgRole::Owner));
  reader.SetSharedView(&view);
  ASSERT_TRUE(reader.OpenWordIndexDb(QString()));
  auto here = [&reader] {
    WordIndex::SearchView search(reader);
    int n = 0;
    for (const SourceRecord& s : reader.Sources()) n += s.here ? 1 : 0;
    return n;
  };
  const int all = int(std::size(kFiles));
  for (const bool mounted : {true, false, true}) {
    view.wanted = mounted;
    EXPECT_EQ(here(), mounted ? all : 0) << mounted;
    EXPECT_EQ(reader.SourceCount(), all);
  }
}

// Words with thousands of locations, written straight into both stores: the
// server hands a word's rows out a page at a time and a search stops reading at
// its maximum, which must give exactly the local store's rows and results for
// every maximum, on both sides of every page's end.
class SharedIndexPagingTest : public test::PgTestCase {
 protected:
  // Each word's places among 40 sources x 3 fields x 50 records: cat at all 6,000,
  // dog at a third, fox at a fifth, owl at a handful.
  static bool Holds(int word, int s, int f, int r) {
    switch (word) {
      case 0:
        return true;
      case 1:
        return (s + f + r) % 3 == 0;
      case 2:
        return (s * 7 + r) % 5 == 0;
      default:
        return r == 49 && f == 2 && s % 9 == 0;
    }
  }

  void SetUp() override {
    PgTestCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    server = std::make_unique<WordIndex>(log, QString(), ServerSqlEngine(), Connection(test::PgRole::Owner));
    ASSERT_TRUE(server->OpenWordIndexDb(QString())) << server->LastError().message().toStdString();
    ASSERT_TRUE(local.OpenWordIndexDb(dir.path() + u'/'));
    std::vector<WordIndex::LocationRow> rows;
    for (WordIndex* index : {&local, server.get()}) {
      rows.clear();
      for (int w = 0; w < 4; ++w) {
        const qint64 id = index->AddWordGetId(kWords[w]);
        ASSERT_GT(id, 0);
        // Written out of order and twice (the second time as a stored row to skip),
        // more rows than one server statement carries.
        for (int s = 40; s >= 1; --s)
          for (int f = 0; f < 3; ++f)
            for (int r = 0; r < 50; ++r)
              if (Holds(w, s, f, r)) rows.push_back({id, s, f, (r * 17) % 50});
      }
      std::vector<WordIndex::LocationRow> sorted = rows;
      std::sort(sorted.begin(), sorted.end());
      std::vector<WordIndex::LocationRow> half(sorted.begin(),
                                               sorted.begin() + std::ptrdiff_t(sorted.size() / 2));
      rows.insert(rows.end(), rows.begin(), rows.end());
      // In order and new; then out of order, with repeats, half stored already;
      // then in order again, all stored already.
      ASSERT_TRUE(index->Begin());
      for (const std::vector<WordIndex::LocationRow>* batch : {&half, &rows, &sorted})
        ASSERT_TRUE(index->AddWordLocations(*batch)) << index->LastError().message().toStdString();
      ASSERT_TRUE(index->Commit());
    }
  }

  std::vector<std::tuple<qint64, qint64, qint64>> Run(WordIndex& index, int kind, const QStringList& words,
                                                      int max) {
    SharedState state;
    state.SearchBusy = true;
    state.IgnoreMaxResults = max < 0;
    state.MaxResults = max;
    test::CountingPump pump;
    BooleanSearch search(index, nullptr, state, log, pump);
    QueryRecord q;
    for (const QString& w : words)
      q.Words.push_back(QueryWord{w, kind >= 3 ? QStringList{w, QStringLiteral("owl")} : QStringList()});
    if (kind == 1) search.AllWordsSearch(q, true);
    if (kind == 2) search.AnyWordsSearch(q);
    if (kind == 3) search.AllWordsThesaurusSearch(q);
    if (kind == 4) search.AnyWordsThesaurusSearch(q);
    std::vector<std::tuple<qint64, qint64, qint64>> out;
    for (const Location& l : q.Locations) out.emplace_back(l.Source, l.Field, l.Record);
    return out;
  }

  static inline const QString kWords[4] = {QStringLiteral("cat"), QStringLiteral("dog"),
                                           QStringLiteral("fox"), QStringLiteral("owl")};
  QTemporaryDir dir;
  NullLog log;
  WordIndex local{log};
  std::unique_ptr<WordIndex> server;
};

TEST_F(SharedIndexPagingTest, AWordsRowsComeInPagesAsTheLocalStoreGivesThem) {
  for (const QString& word : kWords) {
    std::vector<std::tuple<qint64, qint64, qint64>> here, there;
    for (const Location& l : local.GetWordLocations(local.GetWordId(word)))
      here.emplace_back(l.Source, l.Field, l.Record);
    WordIndex::LocationCursor cursor = server->OpenWordLocations(server->GetWordId(word));
    for (Location l; cursor.Next(l);) there.emplace_back(l.Source, l.Field, l.Record);
    EXPECT_FALSE(cursor.failed());
    EXPECT_EQ(here, there) << word.toStdString();
  }
  EXPECT_EQ(local.GetWordLocations(local.GetWordId(kWords[0])).size(), 6000u);
}

TEST_F(SharedIndexPagingTest, ASearchCutAtItsMaximumFindsTheSame) {
  const std::pair<int, QStringList> queries[] = {
      {1, {QStringLiteral("cat"), QStringLiteral("dog")}},
      {1, {QStringLiteral("dog"), QStringLiteral("fox"), QStringLiteral("cat")}},
      {2, {QStringLiteral("fox"), QStringLiteral("dog")}},
      {2, {QStringLiteral("owl"), QStringLiteral("cat")}},
      {3, {QStringLiteral("dog"), QStringLiteral("fox")}},
      {4, {QStringLiteral("fox"), QStringLiteral("cat")}},
  };
  int cut = 0;
  for (const auto& [kind, words] : queries)
    for (const int max : {1, 255, 256, 257, 1500, 5376, 5377, -1}) {
      const auto here = Run(local, kind, words, max);
      EXPECT_EQ(here, Run(*server, kind, words, max))
          << kind << " " << words.join(u' ').toStdString() << " " << max;
      cut += max > 0 && here.size() == size_t(max) ? 1 : 0;
    }
  EXPECT_GE(cut, 20);  // most cases stop at their maximum
}

}  // namespace
}  // namespace tavik
