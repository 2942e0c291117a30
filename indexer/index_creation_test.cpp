// Index creation end to end on small trees built by each test: the buttons and
// busy flag, which entries are walked and how, abort at every point, changed and
// unchanged sources, table progress and fields, and hostile directory entries.
#include "indexer/index_creation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

#include "common/paths.h"
#include "indexer/document_indexer.h"
#include "indexer/index_context.h"
#include "indexer/index_progress.h"
#include "indexer/testsupport/index_harness.h"

namespace tavik::test {
namespace {

QDateTime Future() { return QDateTime::currentDateTime().addSecs(3600); }
QDateTime Past() { return QDateTime::currentDateTime().addDays(-2); }

// The index with the tree's root written as "<root>/", so two trees compare.
std::set<Place> Normalized(IndexHarness& h) {
  std::set<Place> out;
  for (Place p : h.Everything()) {
    std::get<1>(p).replace(h.root(), QStringLiteral("<root>/"));
    out.insert(p);
  }
  return out;
}

// Every source the index counts as up to date holds all the words it holds in
// `complete` (a run cut short at step `step` may leave others never indexed).
void ExpectUpToDateSourcesComplete(IndexHarness& h, const std::set<Place>& complete, int step) {
  EXPECT_TRUE(h.wordIndex.LoadSources());
  const std::set<Place> partial = Normalized(h);
  for (const SourceRecord& s : h.wordIndex.Sources()) {
    if (s.lastUpdated == NeverIndexed()) continue;
    QString source = s.source;
    source.replace(h.root(), QStringLiteral("<root>/"));
    for (const Place& p : complete) {
      if (std::get<1>(p) == source && std::get<2>(p) == s.tableName) {
        EXPECT_TRUE(partial.count(p))
            << step << " " << source.toStdString() << " " << std::get<0>(p).toStdString();
      }
    }
  }
}

// The messages with the tree's root and the run's elapsed time (which a slow,
// sanitized run may tick past a second) taken out.
QStringList NormalizedLog(const IndexHarness& h) {
  static const QRegularExpression elapsed(QStringLiteral("; \\d+:\\d\\d:\\d\\d\\.$"));
  QStringList out;
  for (QString m : h.log.Texts())
    out << m.replace(h.root(), QStringLiteral("<root>/")).replace(elapsed, QStringLiteral("; <elapsed>."));
  return out;
}

TEST(IndexCreation, CreateLogsIndexesAndRestoresTheButtons) {
  IndexHarness h;
  const QString a = h.Write(QStringLiteral("a.txt"), "Hello indexing world\n", Past());
  h.Create();
  EXPECT_EQ(h.log.cleared, std::vector<int>{kIndexLog});
  const QStringList messages = h.log.Texts(kIndexLog);
  ASSERT_GE(messages.size(), 2);
  EXPECT_EQ(messages[0], QStringLiteral("Initiating word index creation."));
  EXPECT_EQ(messages[1], QStringLiteral("Searching : ") + a);
  EXPECT_EQ(h.ProgressTexts().front(), ProgressText(0));
  EXPECT_EQ(h.ProgressTexts().back(), kProgressCompleted);
  EXPECT_EQ(h.buttons.states, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}}));
  EXPECT_FALSE(h.state.IndexBusy);
  EXPECT_TRUE(h.Has(QStringLiteral("Hello"), a));
  EXPECT_TRUE(h.Has(QStringLiteral("index"), a));  // the stem of "indexing"
  ASSERT_EQ(h.wordIndex.SourceCount(), 1);         // sources reloaded at the end
  EXPECT_EQ(h.wordIndex.Sources()[0].source, a);
}

TEST(IndexCreation, CreateDoesNothingWhileBusyOrRunning) {
  IndexHarness h;
  h.Write(QStringLiteral("a.txt"), "one two three\n", Past());
  h.state.IndexBusy = true;
  h.creation.Create();
  EXPECT_TRUE(h.log.Texts(kIndexLog).isEmpty());
  EXPECT_TRUE(h.log.cleared.empty());

  // Clicks that arrive while a creation runs: Create, and Create again after Abort.
  h.state.IndexBusy = false;
  int pumps = 0;
  h.pump.onPump = [&] {
    ++pumps;
    h.creation.Create();
    if (pumps == 2) h.creation.Abort();
    h.creation.Create();
  };
  h.Create();
  EXPECT_EQ(h.log.Texts().count(QStringLiteral("Initiating word index creation.")), 1);
  EXPECT_FALSE(h.state.IndexBusy);
  EXPECT_FALSE(h.creation.IsRunning());
}

TEST(IndexCreation, ConverterThatCannotStartRestoresButtonsAndBusyFlag) {
  IndexHarness h;
  const QString notADirectory = h.Write(QStringLiteral("file"), "x");
  ConversionService broken(TestConverterSettings(notADirectory));
  IndexCreation creation(h.state, h.log, h.pump, h.prompt, h.wordIndex, StopWordTest(), broken, h.datasources,
                         h.lan);
  creation.SetButtons(&h.buttons);
  h.state.SearchDir = h.root();
  creation.Create();
  EXPECT_EQ(h.prompt.asked, QStringList{kConverterFailedPrompt});
  EXPECT_EQ(h.buttons.states, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}}));
  EXPECT_FALSE(h.state.IndexBusy);
  EXPECT_TRUE(h.Searched().isEmpty());
}

TEST(IndexCreation, OwnStoresAreNotIndexable) {
  IndexHarness h;
  h.datasources.extensions << QStringLiteral(".dbf");
  const struct {
    const char* name;
    bool indexable;
  } cases[] = {
      {"WordIndex.mdb", false},
      {"Thesaurus.mdb", false},
      {".", false},
      {"..", false},
      {"wordindex.mdb", true},
      {"Personal.mdb", true},
      {"StopWords.mdb", true},
      {"notes.txt", true},
      {"picture.png", false},
      {"report.TXT", false},
      {"budget.xls.bak", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(h.creation.IsIndexable(h.root(), QString::fromUtf8(c.name)), c.indexable) << c.name;
}

// The setup directory holds the stores with their journals, the lock, the log and
// the schema file; indexing it takes none of them, only what the user put there.
TEST(IndexCreation, TheProgramsOwnFilesAreNeverIndexed) {
  IndexHarness h;
  h.datasources.extensions << QStringLiteral(".lock") << QStringLiteral(".log") << QStringLiteral(".part");
  const QString setup = h.state.SetupDir;
  h.state.OutputDir = setup;
  const QStringList own = {QStringLiteral("WordIndex.mdb-wal"),
                           QStringLiteral("WordIndex.mdb-shm"),
                           QStringLiteral("WordIndex.mdb-journal"),
                           QStringLiteral("Personal.mdb"),
                           QStringLiteral("Personal.mdb-wal"),
                           QStringLiteral("StopWords.mdb"),
                           QStringLiteral("WordIndex.mdb.part"),
                           QStringLiteral("Personal.mdb.part-journal"),
                           QStringLiteral("Tavik.lock"),
                           QStringLiteral("Tavik.log"),
                           QStringLiteral("Schema.txt")};
  for (const QString& name : own) {
    if (QFile::exists(setup + name)) continue;
    QFile f(setup + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("own words\n");
  }
  QFile note(setup + QStringLiteral("note.txt"));
  ASSERT_TRUE(note.open(QIODevice::WriteOnly));
  note.write("the user's words\n");
  note.close();
  h.Create(setup);
  EXPECT_EQ(h.Searched(), QStringList{note.fileName()});
  EXPECT_FALSE(h.log.Contains(QStringLiteral("WARNING"))) << h.log.Texts().join(u'\n').toStdString();

  // The same names elsewhere are the user's files.
  for (const QString& name : own) EXPECT_TRUE(h.creation.IsIndexable(h.root(), name)) << name.toStdString();
  EXPECT_FALSE(h.creation.IsIndexable(setup, QStringLiteral("Schema.txt")));
  EXPECT_TRUE(h.creation.IsIndexable(setup, QStringLiteral("Schema2.txt")));
  EXPECT_TRUE(h.creation.IsIndexable(setup, QStringLiteral("Personal.mdb.txt")));
}

TEST(IndexCreation, WorkbookAndDatabaseNamesOpenTheFileTheyName) {
  IndexHarness h;
  QDir().mkpath(h.root());
  // budget.xls.bak is taken for the workbook budget.xls: that file is read, not the .bak.
  QFile::copy(Fixture(QStringLiteral("xls/test2.xls")), h.root() + QStringLiteral("budget.xls"));
  h.Write(QStringLiteral("budget.xls.bak"), "not a workbook");
  QFile::copy(Fixture(QStringLiteral("xlsx/DataTableCities.xlsx")), h.root() + QStringLiteral("cities.xlsx"));
  QFile::copy(Fixture(QStringLiteral("access/complexDataTestV2007.accdb")),
              h.root() + QStringLiteral("data.accdb"));
  h.Create();
  const QString budget = h.root() + QStringLiteral("budget.xls");
  EXPECT_TRUE(h.Has(QStringLiteral("PLUGGER"), budget, QStringLiteral("Sheet1"), 4, 1));
  EXPECT_TRUE(h.Has(QStringLiteral("LONGYEARBYEN"), h.root() + QStringLiteral("cities.xlsx"),
                    QStringLiteral("Table"), 8, 10));
  EXPECT_TRUE(
      h.Has(QStringLiteral("ROW3"), h.root() + QStringLiteral("data.accdb"), QStringLiteral("Table1"), 0, 2));
  EXPECT_TRUE(h.log.Contains(QStringLiteral("PATH (EXCEL): ") + h.root()));
  EXPECT_TRUE(h.log.Contains(QStringLiteral("PATH (Access): ") + h.root()));
  EXPECT_GT(h.log.separators, 0);  // after each Access table
}

const std::vector<DbfField> kPeopleFields = {
    {"NAME", 'C', 20}, {"QTY", 'N', 5}, {"WHEN", 'D', 8}, {"OK", 'L', 1}, {"NOTE", 'C', 30}};

TEST(IndexCreation, DbaseTablesInTheChosenDirectoryAndBelow) {
  IndexHarness h;
  h.datasources.extensions << QStringLiteral(".dbf");
  const QByteArray table =
      DbaseTable(kPeopleFields,
                 {{"Blue Widget", "12", "20240101", "T", "Red gadget GADGET"}, {"", "3", "", "F", "alpha"}});
  h.Write(QStringLiteral("top.dbf"), table);
  h.Write(QStringLiteral("tables/people.dbf"), table);
  h.Create();
  const QString sub = h.root() + QStringLiteral("tables/");
  const QStringList log = h.log.Texts(kIndexLog);
  const qsizetype path = log.indexOf(QStringLiteral("PATH (DATABASE): ") + sub);
  ASSERT_GE(path, 0) << log.join(u'\n').toStdString();
  EXPECT_EQ(log.value(path + 1), QStringLiteral("2. Processing DB=dBASE III; ; Table=people"));
  EXPECT_TRUE(log.contains(QStringLiteral("Processed dBASE III datasource.")));
  // The chosen directory's own table is a table too (and, being on the list to
  // index, also a file that no reader takes as text).
  EXPECT_EQ(log.mid(0, 3), (QStringList{QStringLiteral("Initiating word index creation."),
                                        QStringLiteral("PATH (DATABASE): ") + h.root(),
                                        QStringLiteral("1. Processing DB=dBASE III; ; Table=top")}));
  EXPECT_TRUE(h.Has(QStringLiteral("BLUE"), h.root(), QStringLiteral("top"), 0, 0));
  EXPECT_TRUE(log.contains(QStringLiteral("Searching : ") + h.root() + QStringLiteral("top.dbf")));

  // Text fields only, upper case, one location per (field, row).
  const QString people = QStringLiteral("people");
  EXPECT_TRUE(h.Has(QStringLiteral("BLUE"), sub, people, 0, 0));
  EXPECT_TRUE(h.Has(QStringLiteral("WIDGET"), sub, people, 0, 0));
  EXPECT_TRUE(h.Has(QStringLiteral("RED"), sub, people, 4, 0));
  EXPECT_EQ(h.PlacesOf(QStringLiteral("GADGET")).size(), 2u);  // in top and in people
  EXPECT_TRUE(h.Has(QStringLiteral("ALPHA"), sub, people, 4, 1));
  for (const Place& p : h.Everything()) {
    if (std::get<2>(p) != people) continue;
    EXPECT_TRUE(std::get<3>(p) == 0 || std::get<3>(p) == 4) << std::get<0>(p).toStdString();
    EXPECT_FALSE(std::get<3>(p) == 0 && std::get<4>(p) == 1);  // the empty NAME of row 1
  }
}

// Choosing a table directory itself gives its tables the sources its parent's walk
// gives them, so either choice finds the other's work up to date.
TEST(IndexCreation, ChoosingATableDirectoryOrItsParentGivesTheSameSources) {
  IndexHarness h;
  h.Write(QStringLiteral("tables/people.dbf"), DbaseTable({{"NAME", 'C', 20}}, {{"Blue Widget"}}), Past());
  const QString sub = h.root() + QStringLiteral("tables/");
  h.Create(sub);
  EXPECT_TRUE(h.log.Contains(QStringLiteral("Processed dBASE III datasource.")));
  EXPECT_TRUE(h.Has(QStringLiteral("WIDGET"), sub, QStringLiteral("people"), 0, 0));

  h.log.messages.clear();
  h.Create();
  const QStringList log = h.log.Texts(kIndexLog);
  const qsizetype at = log.indexOf(QStringLiteral("2. Processing DB=dBASE III; ; Table=people"));
  ASSERT_GE(at, 0) << log.join(u'\n').toStdString();
  EXPECT_EQ(log.value(at + 1), QStringLiteral("No need to update."));
  EXPECT_EQ(h.wordIndex.SourceCount(), 1);
}

TEST(IndexCreation, TableProgressStepsRoundHalfToEven) {
  const struct {
    int rows;
    int last;
  } cases[] = {{250, 125}, {150, 75}, {40, 40}};
  for (const auto& c : cases) {
    IndexHarness h;
    std::vector<std::vector<QByteArray>> rows;
    for (int r = 0; r < c.rows; ++r) rows.push_back({"word" + QByteArray::number(r % 7 == 0 ? 1 : 2)});
    h.Write(QStringLiteral("t/rows.dbf"), DbaseTable({{"NAME", 'C', 10}}, rows));
    h.Create();
    QStringList expected{ProgressText(1)};
    for (int p = 1; p <= c.last; ++p) expected << ProgressText(p);
    expected << kProgressCompleted;
    EXPECT_EQ(h.ProgressTexts(), expected) << c.rows;
  }
}

TEST(IndexCreation, TablesPastSixteenBitsAreIndexedInFull) {
  IndexHarness h;
  std::vector<std::vector<QByteArray>> rows(40000, {"filler"});
  rows.back() = {"lastrow"};
  h.Write(QStringLiteral("t/big.dbf"), DbaseTable({{"NAME", 'C', 10}}, rows));
  h.Create();
  EXPECT_TRUE(
      h.Has(QStringLiteral("LASTROW"), h.root() + QStringLiteral("t/"), QStringLiteral("big"), 0, 39999));
  EXPECT_EQ(h.ProgressTexts().value(h.ProgressTexts().size() - 2), ProgressText(100));
}

TEST(IndexCreation, TableCounterCountsAcrossCreations) {
  IndexHarness h;
  h.Write(QStringLiteral("t/a.dbf"), DbaseTable({{"NAME", 'C', 10}}, {{"one"}}));
  h.Write(QStringLiteral("t/b.dbf"), DbaseTable({{"NAME", 'C', 10}}, {{"two"}}));
  h.Create();
  h.Create();
  EXPECT_TRUE(h.log.Contains(QStringLiteral("3. Processing DB=dBASE III; ; Table=a")));
  EXPECT_TRUE(h.log.Contains(QStringLiteral("4. Processing DB=dBASE III; ; Table=b")));
  EXPECT_EQ(h.creation.TableCounter(), 5);
}

TEST(IndexCreation, UnchangedFileIsSkippedAndChangedFileLosesOldWords) {
  IndexHarness h;
  const QString a = h.Write(QStringLiteral("a.txt"), "ancient parchment\n", Past());
  h.Create();
  ASSERT_TRUE(h.Has(QStringLiteral("parchment"), a));

  h.log = RecordingLog();
  h.Create();
  EXPECT_EQ(
      h.log.Texts(kIndexLog),
      (QStringList{QStringLiteral("Initiating word index creation."), QStringLiteral("Searching : ") + a,
                   QStringLiteral("No need to update."), h.log.Texts(kIndexLog).value(3)}));
  EXPECT_TRUE(h.log.Texts(kIndexLog).value(3).startsWith(
      QStringLiteral("Word index creation completed: 0 sources indexed, 1 unchanged, 0 failed; ")));
  EXPECT_TRUE(h.Has(QStringLiteral("parchment"), a));

  h.Write(QStringLiteral("a.txt"), "modern paper\n", Future());
  h.Create();
  EXPECT_TRUE(h.Has(QStringLiteral("paper"), a));
  EXPECT_TRUE(h.PlacesOf(QStringLiteral("parchment")).empty());
  EXPECT_GE(h.wordIndex.GetWordId(QStringLiteral("parchment")), 0);  // the word itself stays
}

// A file or table put back from a backup or an archive carries an older date than
// the one indexed: its words must still be the new ones.
TEST(IndexCreation, ARestoredSourceWithAnOlderDateIsIndexedAgain) {
  IndexHarness h;
  h.datasources.extensions << QStringLiteral(".dbf");
  const QString a = h.Write(QStringLiteral("a.txt"), "current draft\n", Past());
  h.Write(QStringLiteral("t/names.dbf"), DbaseTable({{"NAME", 'C', 10}}, {{"current"}}), Past());
  h.Create();
  ASSERT_TRUE(h.Has(QStringLiteral("current"), a));
  const QString tables = h.root() + QStringLiteral("t/");
  ASSERT_TRUE(h.Has(QStringLiteral("CURRENT"), tables, QStringLiteral("names")));

  const QDateTime older = Past().addDays(-30);
  h.Write(QStringLiteral("a.txt"), "quartz version\n", older);
  h.Write(QStringLiteral("t/names.dbf"), DbaseTable({{"NAME", 'C', 10}}, {{"quartz"}}), older);
  h.Create();
  EXPECT_TRUE(h.Has(QStringLiteral("quartz"), a));
  EXPECT_TRUE(h.Has(QStringLiteral("QUARTZ"), tables, QStringLiteral("names")));
  EXPECT_TRUE(h.PlacesOf(QStringLiteral("current")).empty());

  // The same date with another size is a change as well; nothing changed is not.
  h.Write(QStringLiteral("a.txt"), "quartz version, zebra\n", older);
  h.log = RecordingLog();
  h.Create();
  EXPECT_TRUE(h.Has(QStringLiteral("zebra"), a));
  EXPECT_EQ(h.log.Texts(kIndexLog).count(QStringLiteral("No need to update.")), 1);  // the table
}

// Files and tables changed since they were indexed hold exactly what a first index
// of the new tree holds (words gained, lost and kept; rows moved), and a write that
// fails at any point of that re-index leaves no source counted as up to date with
// old or missing words: the next creation completes it.
TEST(IndexCreation, ChangedSourcesHoldExactlyTheirNewWords) {
  const std::vector<DbfField> fields = {{"NAME", 'C', 12}, {"CITY", 'C', 8}};
  auto before = [&](IndexHarness& h) {
    h.datasources.extensions << QStringLiteral(".dbf");
    h.Write(QStringLiteral("a.txt"), "ancient parchment kept\nshared line\n", Past());
    h.Write(QStringLiteral("b.txt"), "untouched file\n", Past());
    h.Write(QStringLiteral("c.txt"), "soon empty\n", Past());
    h.Write(QStringLiteral("t/people.dbf"),
            DbaseTable(fields, {{"carrot cake", "paris"}, {"apple pie", "rome"}}), Past());
  };
  auto after = [&](IndexHarness& h) {
    h.Write(QStringLiteral("a.txt"), "modern parchment kept\nshared line added\n", Future());
    h.Write(QStringLiteral("c.txt"), "", Future());
    h.Write(QStringLiteral("t/people.dbf"),
            DbaseTable(fields, {{"apple pie", "paris"}, {"carrot cake", "rome"}, {"plum tart", "oslo"}}),
            Future());
  };
  IndexHarness reference;
  before(reference);
  after(reference);
  reference.Create();
  const std::set<Place> complete = Normalized(reference);

  IndexHarness counting;
  before(counting);
  counting.Create();
  after(counting);
  counting.engine.FailWrite(0);  // only counts
  counting.Create();
  EXPECT_EQ(Normalized(counting), complete);
  const int writes = counting.engine.Writes();
  ASSERT_GT(writes, 3);

  for (int k = 1; k <= writes; ++k) {
    IndexHarness h;
    before(h);
    h.Create();
    after(h);
    h.engine.FailWrite(k);
    h.Create();
    ASSERT_TRUE(h.engine.Failed()) << k;
    // A source stamped with its new time and not marked never indexed is taken for
    // up to date: it holds the new words, all of them and no others.
    EXPECT_TRUE(h.wordIndex.LoadSources());
    const std::set<Place> partial = Normalized(h);
    const QDateTime changedAt = Future().addSecs(-600);
    for (const SourceRecord& s : h.wordIndex.Sources()) {
      if (s.lastUpdated == NeverIndexed() || !(s.modified > changedAt)) continue;
      QString source = s.source;
      source.replace(h.root(), QStringLiteral("<root>/"));
      auto own = [&](const std::set<Place>& places) {
        std::set<Place> out;
        for (const Place& p : places)
          if (std::get<1>(p) == source && std::get<2>(p) == s.tableName) out.insert(p);
        return out;
      };
      EXPECT_EQ(own(partial), own(complete)) << k << " " << source.toStdString();
    }
    h.Create();
    EXPECT_EQ(Normalized(h), complete) << k;
  }
}

TEST(IndexCreation, TwelveLinesAreReadInThreeChunks) {
  IndexHarness h;
  QByteArray text;
  QStringList lines;
  for (int i = 1; i <= 12; ++i) lines << QStringLiteral("alpha%1 beta").arg(QChar(u'a' + i));
  text = lines.join(u'\n').toUtf8() + '\n';
  const QString a = h.Write(QStringLiteral("a.txt"), text, Past());
  h.Create();
  // read counts one blank per line and the line's characters, not the line ends.
  QStringList expected{ProgressText(0)};
  qint64 read = 0;
  for (int chunk = 0; chunk < 3; ++chunk) {
    for (int i = chunk * 5; i < std::min(12, chunk * 5 + 5); ++i) read += 1 + lines[i].size();
    expected << ProgressText(RoundHalfEven(double(read) / double(text.size()) * 100.0));
  }
  expected << kProgressCompleted;
  EXPECT_EQ(h.ProgressTexts(), expected);
  EXPECT_TRUE(h.Has(QStringLiteral("alphal"), a));
}

TEST(IndexCreation, TextReadingsOfUnusualNames) {
  IndexHarness h;
  h.datasources.extensions << QStringLiteral(".lnk");
  const QString lnk = h.Write(QStringLiteral("shortcut.lnk"), "[InternetShortcut]\r\nURL=zebra\r\n", Past());
  const QString txtx = h.Write(QStringLiteral("x.txtx"), "quokka\rdingo\r\nwombat\nkoala", Past());
  const QString page = h.Write(QStringLiteral("p.html"),
                               "<html><body><p>alpha</p><p>beta&amp;gamma</p></body></html>", Past());
  h.Create();
  EXPECT_TRUE(h.Has(QStringLiteral("InternetShortcut"), lnk));
  for (const char* w : {"quokka", "dingo", "wombat", "koala"})
    EXPECT_TRUE(h.Has(QString::fromLatin1(w), txtx)) << w;
  EXPECT_TRUE(h.Has(QStringLiteral("alpha"), page));
  // "beta&gamma" is one token, and two words: "&" splits it.
  EXPECT_TRUE(h.Has(QStringLiteral("beta"), page));
  EXPECT_TRUE(h.Has(QStringLiteral("gamma"), page));
  EXPECT_TRUE(h.PlacesOf(QStringLiteral("body")).empty());  // markup is not text
}

TEST(IndexCreation, CompressedTextIsReadAndABrokenOneNamedAndTriedAgain) {
  IndexHarness h;
  const QByteArray text(  // "wombat quokka\nnumbat\n"
      "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x2b\xcf\xcf\x4d\x4a\x2c\x51\x28\x2c\xcd\xcf\xce\x4e\xe4"
      "\xca\x2b\x05\xf1\xb8\x00\xfb\x97\xf3\x02\x15\x00\x00\x00",
      38);
  const QByteArray page(  // "<html><body><p>platypus</p><p>echidna</p></body></html>"
      "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xb3\xc9\x28\xc9\xcd\xb1\xb3\x49\xca\x4f\xa9\xb4\xb3\x29"
      "\xb0\x2b\xc8\x49\x2c\xa9\x2c\x28\x2d\xb6\xd1\x2f\x00\x71\x53\x93\x33\x32\x53\xf2\x12\xc1\x3c\x7d"
      "\x88\x1a\x7d\xb0\x06\x00\xe8\x94\x78\xcf\x37\x00\x00\x00",
      62);
  const QString txt = h.Write(QStringLiteral("notes.txt.gz"), text, Past());
  const QString html = h.Write(QStringLiteral("page.html.gz"), page, Past());
  const QString cut = h.Write(QStringLiteral("cut.txt.gz"), text.chopped(6), Past());
  const QString warning = QStringLiteral("WARNING: ") + cut + QStringLiteral(": compressed data cut short");
  h.Create();
  for (const char* w : {"wombat", "quokka", "numbat"}) EXPECT_TRUE(h.Has(QString::fromLatin1(w), txt)) << w;
  EXPECT_TRUE(h.Has(QStringLiteral("echidna"), html));
  EXPECT_TRUE(h.PlacesOf(QStringLiteral("body")).empty());
  EXPECT_TRUE(h.log.Contains(warning));
  EXPECT_EQ(h.PlacesOf(QStringLiteral("wombat")).size(), 1u);  // none from the broken copy

  h.log = RecordingLog();
  h.Create();
  EXPECT_EQ(h.log.Texts(kIndexLog).count(QStringLiteral("No need to update.")), 2);
  EXPECT_TRUE(h.log.Contains(warning));
}

TEST(IndexCreation, EmptyAndAbortedFilesAreIndexedAgain) {
  IndexHarness h;
  const QString empty = h.Write(QStringLiteral("empty.txt"), "", Past());
  QByteArray many;
  for (int i = 0; i < 40; ++i) many += "line number " + QByteArray::number(i) + " lorem\n";
  const QString big = h.Write(QStringLiteral("long.txt"), many, Past());
  int pumps = 0;
  h.pump.onPump = [&] {
    if (h.log.Texts().contains(QStringLiteral("Searching : ") + big) && ++pumps == 3) h.creation.Abort();
  };
  h.Create();
  ASSERT_TRUE(h.log.Contains(kAbortedWarning));
  EXPECT_TRUE(h.Has(QStringLiteral("lorem"), big));  // what was written stays

  h.pump.onPump = nullptr;
  h.log = RecordingLog();
  h.Create();
  // Neither counts as up to date: both are read again.
  EXPECT_FALSE(h.log.Contains(QStringLiteral("No need to update.")));
  EXPECT_EQ(h.Searched().size(), 2);
  EXPECT_TRUE(h.Searched().contains(empty));
}

// Aborting at every event pump of a walk, then creating again, gives the index of one
// uninterrupted creation; after each abort no further source is searched, and every
// source that counts as up to date is complete.
TEST(IndexCreation, AbortAtEveryPointLeavesAConsistentIndex) {
  auto build = [](IndexHarness& h) {
    QByteArray seven;
    for (int i = 0; i < 7; ++i) seven += "first file line " + QByteArray(1, char('a' + i)) + "word\n";
    h.Write(QStringLiteral("a.txt"), seven, Past());
    h.Write(QStringLiteral("b.txt"), "second file\n", Past());
    h.Write(QStringLiteral("s1/c.txt"), "nested third\n", Past());
    h.Write(QStringLiteral("s1/t/people.dbf"),
            DbaseTable({{"NAME", 'C', 12}}, {{"carrot cake"}, {"apple pie"}, {"plum tart"}}), Past());
    h.Write(QStringLiteral("s2/d.txt"), "fourth deeper\n", Past());
  };
  IndexHarness reference;
  build(reference);
  reference.Create();
  const std::set<Place> complete = Normalized(reference);
  const int pumps = reference.pump.count;
  ASSERT_GT(pumps, 10);

  for (int k = 1; k <= pumps; ++k) {
    IndexHarness h;
    build(h);
    int n = 0;
    h.pump.onPump = [&] {
      if (++n == k) h.creation.Abort();
    };
    h.Create();
    const QStringList log = h.log.Texts(kIndexLog);
    const qsizetype first = log.indexOf(kAbortedWarning);
    ASSERT_GE(first, 0) << k;
    for (qsizetype i = first; i < log.size(); ++i)
      EXPECT_FALSE(log[i].startsWith(QLatin1String("Searching : "))) << k << log[i].toStdString();
    EXPECT_FALSE(h.state.IndexBusy);
    EXPECT_EQ(h.buttons.states.back(), std::make_pair(true, false));

    // Sources counted as up to date hold all their words.
    ExpectUpToDateSourcesComplete(h, complete, k);

    h.pump.onPump = nullptr;
    h.Create();
    EXPECT_EQ(Normalized(h), complete) << k;
  }
}

// A write to the word index that fails (a full disk) at any point of a creation:
// the log says so, no source whose words did not all get written counts as
// indexed, and the next creation completes the index.
TEST(IndexCreation, AFailedWriteAtEveryPointLeavesNoSourceHalfIndexed) {
  auto build = [](IndexHarness& h) {
    h.Write(QStringLiteral("a.txt"), "first file words\nsecond line here\n", Past());
    h.Write(QStringLiteral("b.txt"), "second file\n", Past());
    h.Write(QStringLiteral("s1/t/people.dbf"),
            DbaseTable({{"NAME", 'C', 12}}, {{"carrot cake"}, {"apple pie"}}), Past());
  };
  IndexHarness reference;
  build(reference);
  reference.engine.FailWrite(0);  // only counts
  reference.Create();
  const std::set<Place> complete = Normalized(reference);
  const int writes = reference.engine.Writes();
  ASSERT_GT(writes, 5);

  for (int k = 1; k <= writes; ++k) {
    IndexHarness h;
    build(h);
    h.engine.FailWrite(k);
    h.Create();
    ASSERT_TRUE(h.engine.Failed()) << k;
    const QStringList log = h.log.Texts();
    EXPECT_TRUE(
        std::any_of(log.begin(), log.end(), [](const QString& m) { return m.startsWith(u"ERROR: "); }))
        << k << " " << log.join(u'|').toStdString();
    EXPECT_FALSE(h.state.IndexBusy);

    ExpectUpToDateSourcesComplete(h, complete, k);

    h.Create();
    EXPECT_EQ(Normalized(h), complete) << k;
  }
}

// Closing the program in the middle of a file: the creation ends as after Abort
// before the word index closes. The file done before it, and a rename that a Move
// made meanwhile, are kept; the file under way counts as not indexed.
TEST(IndexCreation, ClosingDuringACreationKeepsWhatIsComplete) {
  IndexHarness h;
  const QString a = h.Write(QStringLiteral("a.txt"), "finished before closing\n", Past());
  QByteArray many;
  for (int i = 0; i < 40; ++i) many += "line " + QByteArray::number(i) + " plankton\n";
  // The walk takes a directory's files before its subdirectories.
  const QString b = h.Write(QStringLiteral("s/b.txt"), many, Past());
  const QString c = h.Write(QStringLiteral("s/t/c.txt"), "never reached\n", Past());
  const QString moved = h.root() + QStringLiteral("moved.txt");
  int pumpsInB = 0;
  h.pump.onPump = [&] {
    if (!h.log.Contains(QStringLiteral("Searching : ") + b) || !h.wordIndex.IsOpen()) return;
    if (++pumpsInB == 1) {  // a Move of a.txt, handled while b.txt is read
      ASSERT_TRUE(QFile::rename(a, moved));
      ASSERT_TRUE(h.wordIndex.RenameSource(moved, a, kFileTableName));
    } else if (pumpsInB == 3) {  // the window is closed
      h.creation.EndForShutdown();
      h.wordIndex.CloseWordIndexDb();
    }
  };
  h.Create();
  ASSERT_GE(pumpsInB, 3);
  EXPECT_FALSE(h.Searched().contains(c));
  EXPECT_FALSE(h.state.IndexBusy);

  h.pump.onPump = nullptr;
  ASSERT_TRUE(h.wordIndex.OpenWordIndexDb(h.state.SetupDir));
  EXPECT_TRUE(h.Has(QStringLiteral("finish"), moved));
  EXPECT_EQ(h.wordIndex.GetSourceId(a, kFileTableName), -1);
  ASSERT_GE(h.wordIndex.GetSourceId(b, kFileTableName), 0);
  EXPECT_EQ(h.wordIndex.GetSourceLastUpdated(b, kFileTableName), NeverIndexed());

  h.log = RecordingLog();
  h.Create();
  QStringList searched = h.Searched();
  searched.sort();
  EXPECT_EQ(searched, (QStringList{moved, b, c}));
  EXPECT_EQ(h.log.Texts(kIndexLog).count(kNoNeedToUpdate), 1) << "only moved.txt is up to date";
  EXPECT_TRUE(h.Has(QStringLiteral("plankton"), b));
}

TEST(IndexCreation, AbortInsideAFileEndsEachLevelWithAWarning) {
  IndexHarness h;
  QByteArray seven;
  for (int i = 0; i < 7; ++i) seven += "line " + QByteArray(1, char('a' + i)) + "word\n";
  const QString a = h.Write(QStringLiteral("a.txt"), seven, Past());
  h.Write(QStringLiteral("s1/b.txt"), "more\n", Past());
  h.Write(QStringLiteral("s2/c.txt"), "more\n", Past());
  h.pump.onPump = [&] {
    if (h.log.Texts().contains(QStringLiteral("Searching : ") + a)) h.creation.Abort();
  };
  h.Create();
  // The file stops at its chunk; the root's walk stops at its next test.
  const QStringList log = h.log.Texts(kIndexLog);
  const qsizetype searching = log.indexOf(QStringLiteral("Searching : ") + a);
  ASSERT_GE(searching, 0);
  EXPECT_EQ(log.mid(searching + 1),
            (QStringList{kAbortedWarning, kAbortedWarning, log.value(searching + 3)}));
  EXPECT_TRUE(log.value(searching + 3).startsWith(QStringLiteral("Word index creation aborted: ")));
}

TEST(IndexCreation, HostileEntriesAreReportedAndTheWalkGoesOn) {
  IndexHarness h;
  const QStringList names = {QStringLiteral("it's \"quoted\".txt"), QStringLiteral("with  blanks .txt"),
                             QStringLiteral("new\nline.txt"), QStringLiteral("-dash.txt"),
                             QStringLiteral("semi;colon'--.txt")};
  for (int i = 0; i < names.size(); ++i) h.Write(names[i], "marker" + QByteArray::number(i) + "\n", Past());
  // A name that is not UTF-8, a fifo named like text, a link loop, a dangling link,
  // a file that vanishes and a directory that vanishes once listed.
  const QByteArray rootBytes = QFile::encodeName(h.root());
  const int fd = ::open((rootBytes + "bad\xff.txt").constData(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "hidden\n", 7), 7);
  ::close(fd);
  ASSERT_EQ(::mkfifo((rootBytes + "pipe.txt").constData(), 0644), 0);
  ASSERT_EQ(::symlink(rootBytes.constData(), (rootBytes + "loop").constData()), 0);
  ASSERT_EQ(::symlink("/nonexistent/x.txt", (rootBytes + "dangling.txt").constData()), 0);
  const QString gone = h.Write(QStringLiteral("gone.txt"), "vanished\n", Past());
  h.Write(QStringLiteral("vanish/inner.txt"), "inner\n", Past());
  const QString last = h.Write(QStringLiteral("zz/last.txt"), "survivor\n", Past());
  bool removed = false;
  h.pump.onPump = [&] {
    if (removed) return;
    removed = true;
    QFile::remove(gone);
    QDir(h.root() + QStringLiteral("vanish")).removeRecursively();
  };
  h.Create();

  for (int i = 0; i < names.size(); ++i)
    EXPECT_TRUE(h.Has(QStringLiteral("marker%1").arg(i), h.root() + names[i])) << names[i].toStdString();
  const QStringList log = h.log.Texts(kIndexLog);
  // The name that is not UTF-8 is indexed as the text that names its bytes.
  EXPECT_TRUE(h.Has(QStringLiteral("hidden"), h.root() + PathFromBytes("bad\xff.txt")));
  const qsizetype goneAt = log.indexOf(QStringLiteral("Searching : ") + gone);
  ASSERT_GE(goneAt, 0);
  EXPECT_EQ(log.value(goneAt + 1), QStringLiteral("ERROR: failed to create word index."));
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString& m) {
    return m.startsWith(QStringLiteral("WARNING: Failed to read directory ") + h.root() +
                        QStringLiteral("vanish/"));
  }));
  EXPECT_FALSE(h.Searched().contains(h.root() + QStringLiteral("pipe.txt")));
  EXPECT_FALSE(h.Searched().contains(h.root() + QStringLiteral("dangling.txt")));
  for (const QString& p : h.Searched()) EXPECT_FALSE(p.contains(QLatin1String("/loop/"))) << p.toStdString();
  EXPECT_TRUE(h.Has(QStringLiteral("survivor"), last));
  EXPECT_EQ(h.wordIndex.GetSourceId(gone, kFileTableName), -1);
  ::unlink((rootBytes + "bad\xff.txt").constData());  // a name the toolkit cannot spell
}

TEST(IndexCreation, SummaryTextCountsAndTimes) {
  const struct {
    IndexSummary summary;
    const char* text;
  } cases[] = {
      {{false, 2, 10, 1, 0, 2500},
       "Word index creation completed: 2 sources indexed, 10 unchanged, 1 failed; 0:00:02."},
      {{false, 1, 0, 0, 3, 3723000},
       "Word index creation completed: 1 source indexed, 0 unchanged, 0 failed, 3 removed as gone; 1:02:03."},
      {{true, 0, 4, 0, 0, 59999},
       "Word index creation aborted: 0 sources indexed, 4 unchanged, 0 failed; 0:00:59."},
  };
  for (const auto& c : cases) EXPECT_EQ(SummaryText(c.summary), QString::fromUtf8(c.text));
}

// Every run ends with its summary; a run that finds nothing, and one that cannot
// run, say why.
TEST(IndexCreation, ARunSaysWhenItIsDoneAndWhyNothingHappened) {
  IndexHarness h;
  h.Write(QStringLiteral("a.txt"), "alpha\n", Past());
  const QString b = h.Write(QStringLiteral("b.txt"), "beta\n", Past());
  const QString gone = h.Write(QStringLiteral("gone.txt"), "vanishes once listed\n", Past());
  h.pump.onPump = [&] { QFile::remove(gone); };
  h.Create();
  const auto last = [&h] { return h.log.Texts(kIndexLog).value(h.log.Texts(kIndexLog).size() - 1); };
  EXPECT_TRUE(last().startsWith(
      QStringLiteral("Word index creation completed: 2 sources indexed, 0 unchanged, 1 failed; ")))
      << last().toStdString();

  h.pump.onPump = nullptr;
  h.Write(QStringLiteral("b.txt"), "beta changed\n", Future());
  h.Create();
  EXPECT_TRUE(last().startsWith(
      QStringLiteral("Word index creation completed: 1 source indexed, 1 unchanged, 0 failed; ")))
      << last().toStdString();

  h.pump.onPump = [&] {
    if (h.log.Contains(QStringLiteral("Searching : ") + b)) h.creation.Abort();
  };
  h.Write(QStringLiteral("b.txt"), "beta changed again\n", Past());
  h.log = RecordingLog();
  h.Create();
  EXPECT_TRUE(last().startsWith(QStringLiteral("Word index creation aborted: "))) << last().toStdString();
  h.pump.onPump = nullptr;

  QTemporaryDir empty;
  h.log = RecordingLog();
  h.Create(empty.path() + u'/');
  EXPECT_TRUE(h.log.Contains(QStringLiteral("Nothing to index in ") + empty.path() +
                             QStringLiteral("/: no file there has a type of the list to index.")));
  EXPECT_TRUE(last().startsWith(QStringLiteral("Word index creation completed: 0 sources indexed, ")));

  h.log = RecordingLog();
  h.state.SearchLAN = true;
  h.Create();
  EXPECT_TRUE(h.log.Contains(kNoLanShares));
  h.state.SearchLAN = false;

  // Without its store the run is a failure, not an abort.
  h.wordIndex.CloseWordIndexDb();
  h.log = RecordingLog();
  h.buttons.states.clear();
  h.Create();
  EXPECT_EQ(h.log.Texts(kIndexLog),
            (QStringList{QStringLiteral("Initiating word index creation."), kWordIndexNotOpen}));
  EXPECT_EQ(h.buttons.states, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}}));
  EXPECT_FALSE(h.state.IndexBusy);
}

// An index run over a folder drops the sources below it that are gone, also when
// their directory is empty now; sources elsewhere wait for their own run.
TEST(IndexCreation, ARunPrunesWhatIsGoneBelowItsFolder) {
  IndexHarness h;
  const QString kept = h.Write(QStringLiteral("kept.txt"), "kept\n", Past());
  const QString deleted = h.Write(QStringLiteral("deleted.txt"), "deleted\n", Past());
  const QString last = h.Write(QStringLiteral("emptied/last.txt"), "last\n", Past());
  QTemporaryDir other;
  const QString elsewhere = other.path() + QStringLiteral("/elsewhere.txt");
  QFile f(elsewhere);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("elsewhere\n");
  f.close();
  h.Create(other.path() + u'/');
  h.Create();
  ASSERT_EQ(h.wordIndex.SourceCount(), 4);

  ASSERT_TRUE(QFile::remove(deleted));
  ASSERT_TRUE(QFile::remove(last));
  ASSERT_TRUE(QFile::remove(elsewhere));
  h.Create();
  QStringList left;
  for (const SourceRecord& r : h.wordIndex.Sources()) left << r.source;
  left.sort();
  QStringList expected{kept, elsewhere};
  expected.sort();
  EXPECT_EQ(left, expected);
  EXPECT_TRUE(h.PlacesOf(QStringLiteral("deleted")).empty());
  EXPECT_TRUE(h.log.Texts(kIndexLog).last().contains(QStringLiteral(", 2 removed as gone; ")));
}

class ScriptedShares final : public NetworkResourceLibrary {
 public:
  Result<int> FindResources() override { return static_cast<int>(texts.size()); }
  Result<QString> GetResource(int index) override { return texts.value(index) + QChar(u'\0'); }
  void FreeResources() override {}
  QStringList texts;
};

TEST(IndexCreation, SearchLanWalksEveryReachableShare) {
  IndexHarness h;
  QTemporaryDir other;
  const QString a = h.Write(QStringLiteral("a.txt"), "first share\n", Past());
  const QString b = other.path() + QStringLiteral("/b.txt");
  QFile f(b);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("second share\n");
  f.close();
  ScriptedShares shares;
  shares.texts = {h.tree.path(), QStringLiteral("/nonexistent/share"), other.path()};
  LanSearch lan(h.state, shares, h.log, h.pump);
  IndexCreation creation(h.state, h.log, h.pump, h.prompt, h.wordIndex, StopWordTest(), h.converter,
                         h.datasources, lan);
  h.state.SearchLAN = true;
  creation.Create();
  EXPECT_TRUE(h.log.Contains(QStringLiteral("Found 3 LAN resources.")));
  EXPECT_TRUE(h.log.Contains(QStringLiteral("Searching : /nonexistent/share/")));
  EXPECT_TRUE(h.Has(QStringLiteral("first"), a));
  EXPECT_TRUE(h.Has(QStringLiteral("second"), b));
}

// The reader ahead of the walk changes nothing that can be seen: the same messages,
// progress lines and index as a walk that reads every file itself, for text files
// and for documents converted ahead (broken ones included, which the walk reads
// again itself).
TEST(IndexCreation, ReadingAheadChangesNothing) {
  auto build = [](IndexHarness& h) {
    for (const char* fixture : {"pdf/testPDF.pdf", "docx/testWORD.docx", "odt/testODFwithOOo3.odt",
                                "doc/testWORD.doc", "rtf/testRTFVarious.rtf"}) {
      QFile f(Fixture(QString::fromLatin1(fixture)));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << fixture;
      h.Write(QStringLiteral("docs/") + QFileInfo(f.fileName()).fileName(), f.readAll(), Past());
    }
    h.Write(QStringLiteral("docs/broken.docx"), "PK\x03\x04 no zip after all", Past());
    h.Write(QStringLiteral("docs/empty.pdf"), "", Past());
    h.Write(QStringLiteral("docs/plain.rtf"), "{\\rtf1 rich words\\par more}", Past());
    for (int f = 0; f < 30; ++f) {
      QByteArray text;
      for (int line = 0; line < f % 9 + 1; ++line)
        text +=
            "file" + QByteArray::number(f) + " line " + QByteArray::number(line) + " Shared WORDS words,\r\n";
      h.Write(QStringLiteral("d%1/f%2.txt").arg(f % 4).arg(f), text, Past());
    }
    h.Write(QStringLiteral("d1/page.htm"), "<title>Title here</title><p>para one<p>para two", Past());
    h.Write(QStringLiteral("d2/deeper/x.txt"), "deep\n", Past());
  };
  IndexHarness ahead;
  IndexHarness alone;
  alone.creation.SetReadAhead(false);
  build(ahead);
  build(alone);
  ahead.Create();
  alone.Create();
  EXPECT_EQ(NormalizedLog(ahead), NormalizedLog(alone));
  EXPECT_EQ(ahead.ProgressTexts(), alone.ProgressTexts());
  EXPECT_EQ(Normalized(ahead), Normalized(alone));
  EXPECT_FALSE(Normalized(ahead).empty());
}

}  // namespace
}  // namespace tavik::test
