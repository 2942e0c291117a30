// The Search tab's controller on real widgets (offscreen) over a small word
// index: typing and pressing Search, the buttons during a search, the thesaurus
// box, the maximum box and the query type buttons.
#include "search/gui/search_controller.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "common/testsupport/test_support.h"
#include "search/search_messages.h"
#include "storage/personal_store.h"
#include "storage/thesaurus_store.h"
#include "storage/word_index.h"
#include "text/word_extraction.h"
#include "thesaurus/synonym_chooser.h"

namespace tavik {

// Answers with no synonyms and notes the buttons as the search sees them.
class WatchingChooser final : public SynonymChooser {
 public:
  // The search calls this when it wants synonyms, so it records the two buttons as they stand
  // mid-search. Each word comes back as a one-word list of itself, offering nothing else for any
  // word.
  QList<QStringList> ChooseSynonyms(const QStringList& words) override {
    searchEnabled = search->isEnabled();
    stopEnabled = stop->isEnabled();
    QList<QStringList> lists;
    for (const QString& w : words) lists << QStringList{w};
    return lists;
  }
  QPushButton* search = nullptr;
  QPushButton* stop = nullptr;
  // These start at the idle states (Search on, Stop off), so the busy-state checks fail if the
  // search never asks the chooser.
  bool searchEnabled = true;
  bool stopEnabled = false;
};

class SearchControllerTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test. It builds a fresh temporary directory, state, log, index and personal
  // store, so no test sees another's files or queries. SetupDir ends in a slash because file names
  // are appended to it directly.
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_state = std::make_unique<SharedState>();
    m_state->SetupDir = m_dir->path() + QLatin1Char('/');
    m_state->QueryType = kAllWords;
    m_state->MaxResults = 100;
    m_log = std::make_unique<test::RecordingLog>();
    m_index = std::make_unique<WordIndex>(*m_log);
    m_personal = std::make_unique<PersonalStore>(*m_log, *m_index);
    m_queries.clear();
    // Both databases open in the temporary directory before any file is added, since AddFile
    // writes through the index.
    QVERIFY(m_index->OpenWordIndexDb(m_state->SetupDir));
    QVERIFY(m_personal->OpenPersonalDb(m_state->SetupDir));
    // This makes two sources. "cards" stands in both and "house" only in a.txt, which gives the
    // two records the first search test expects for "cards".
    AddFile(QStringLiteral("a.txt"), QStringLiteral("the house cards"));
    AddFile(QStringLiteral("b.txt"), QStringLiteral("cards"));

    // Every widget is a child of m_tab, so resetting m_tab deletes them all. m_w only holds raw
    // pointers to them.
    m_tab = std::make_unique<QWidget>();
    m_w.txtSearchQuery = new QLineEdit(m_tab.get());
    m_w.optAllWords = new QRadioButton(m_tab.get());
    m_w.optAnyWords = new QRadioButton(m_tab.get());
    m_w.optIntelligentPhrase = new QRadioButton(m_tab.get());
    m_w.optExactPhrase = new QRadioButton(m_tab.get());
    m_w.txtMaxResult = new QLineEdit(m_tab.get());
    m_w.chkMaxResIgnore = new QCheckBox(m_tab.get());
    m_w.chkUseThesaurus = new QCheckBox(m_tab.get());
    m_w.cmdSearch = new QPushButton(m_tab.get());
    m_w.cmdSearchStop = new QPushButton(m_tab.get());
    // The chooser reads these buttons during a search to note their state.
    m_chooser.search = m_w.cmdSearch;
    m_chooser.stop = m_w.cmdSearchStop;
    m_added.clear();
    // m_thesaurus is passed as constructed, with nothing opened on it. The thesaurus test relies
    // on its open failing.
    SearchTabServices services{SearchServices{*m_state, *m_log, m_pump, m_prompt, *m_index, {}, {}},
                               m_queries, *m_personal, m_thesaurus, [] { return nullptr; }};
    // The callback records each index it is handed when a query is added, so tests can count the
    // queries that reach the tree.
    m_controller = std::make_unique<SearchController>(m_w, std::move(services), m_chooser,
                                                      [this](QueryRecord&, int index) { m_added << index; });
  }
  // Teardown runs in reverse of dependence. The controller goes first, since it holds the widgets
  // and stores, then the widgets, then the personal store before the index and log it was built
  // on. The prompt lives across tests, so its questions are cleared here.
  void cleanup() {
    m_controller.reset();
    m_tab.reset();
    m_personal.reset();
    m_index.reset();
    m_log.reset();
    m_prompt.asked.clear();
  }

  // The controller fills the widgets from the SharedState set in init: all words and a maximum of
  // 100. It is idle, so only Search is enabled.
  void showsTheStartValues() {
    QVERIFY(m_w.optAllWords->isChecked());
    QCOMPARE(m_w.txtMaxResult->text(), QStringLiteral("100"));
    QVERIFY(m_w.cmdSearch->isEnabled());
    QVERIFY(!m_w.cmdSearchStop->isEnabled());
  }

  // "Cards!" is typed key by key. The stored query "[ cards ]" shows the punctuation dropped and
  // the case lowered. Both files hold the word, so two records are retrieved.
  void searchRunsTheTypedQueryIntoTheLogAndTheTree() {
    QTest::keyClicks(m_w.txtSearchQuery, QStringLiteral("Cards!"));
    QTest::mouseClick(m_w.cmdSearch, Qt::LeftButton);
    QCOMPARE(m_log->Texts(kSearchLog), (QStringList{kInitiatingSearch, RecordsRetrievedMessage(2)}));
    QCOMPARE(m_added, QList<int>{1});
    QCOMPARE(m_queries.size(), size_t(1));
    QCOMPARE(m_queries[0].Query, QStringLiteral("[ cards ]"));

    // Switching the query type writes straight into SharedState. Return in the query box starts a
    // search like the button does, which adds a second index.
    m_w.optAnyWords->click();
    QCOMPARE(m_state->QueryType, kAnyWords);
    m_w.txtSearchQuery->setText(QStringLiteral("house zebra"));
    QTest::keyClick(m_w.txtSearchQuery, Qt::Key_Return);
    QCOMPARE(m_added, (QList<int>{1, 2}));
  }

  // Setting UseThesaurus directly makes the search call the chooser. The chooser's notes show
  // Search disabled and Stop enabled mid-search. Once click returns, both buttons are back and
  // SearchBusy is cleared.
  void theButtonsChangeForTheSpanOfTheSearch() {
    m_state->UseThesaurus = true;  // so the search stops to ask for synonyms
    m_w.txtSearchQuery->setText(QStringLiteral("house"));
    m_w.cmdSearch->click();
    QVERIFY(!m_chooser.searchEnabled);
    QVERIFY(m_chooser.stopEnabled);
    QVERIFY(m_w.cmdSearch->isEnabled());
    QVERIFY(!m_w.cmdSearchStop->isEnabled());
    QVERIFY(!m_state->SearchBusy);
  }

  // The unopened store makes this click fail. The user is told once, and both the box and
  // SharedState end up off.
  void theThesaurusBoxIsClearedWhenTheStoreCannotOpen() {
    m_w.chkUseThesaurus->click();
    QCOMPARE(m_prompt.asked, QStringList{kThesaurusOpenFailed});
    QVERIFY(!m_w.chkUseThesaurus->isChecked());
    QVERIFY(!m_state->UseThesaurus);
  }

  // A maximum of 0 is refused when Search is pressed. The prompt names it, and the box is refilled
  // from the 100 kept in SharedState.
  void aRefusedMaximumIsPutBackAndIgnoreIsFollowed() {
    m_w.txtMaxResult->setText(QStringLiteral("0"));
    m_w.txtSearchQuery->setText(QStringLiteral("cards"));
    m_w.cmdSearch->click();
    QCOMPARE(m_prompt.asked, QStringList{kInvalidMaxResults});
    QCOMPARE(m_w.txtMaxResult->text(), QStringLiteral("100"));
    m_w.chkMaxResIgnore->click();
    QVERIFY(m_state->IgnoreMaxResults);
  }

 private:
  // Writes the text as UTF-8 into the setup directory and registers it as a file source stamped
  // with the current time. Each of its index words is then added at field 0, record 0 of that
  // source.
  void AddFile(const QString& name, const QString& text) {
    QFile f(m_state->SetupDir + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();
    WordIndex& index = *m_index;
    bool changed = false;
    QVERIFY(index.AddOrUpdateSource(f.fileName(), kFileTableName, QDateTime::currentDateTime(), changed));
    const qint64 source = index.GetSourceId(f.fileName(), kFileTableName);
    for (const QString& w : IndexWords(text, {})) {
      index.AddWord(w);
      QVERIFY(index.AddWordLocation(index.GetWordId(w), source, 0, 0));
    }
  }

  std::unique_ptr<QTemporaryDir> m_dir;
  NullPump m_pump;
  test::ScriptedPrompt m_prompt;
  std::unique_ptr<SharedState> m_state;
  std::unique_ptr<test::RecordingLog> m_log;
  std::unique_ptr<WordIndex> m_index;
  std::unique_ptr<PersonalStore> m_personal;
  ThesaurusStore m_thesaurus;
  std::vector<QueryRecord> m_queries;
  std::unique_ptr<QWidget> m_tab;
  SearchTabWidgets m_w;
  WatchingChooser m_chooser;
  QList<int> m_added;
  std::unique_ptr<SearchController> m_controller;
};

}  // namespace tavik

// QTEST_MAIN supplies main with the application object the widgets need. The .moc include follows
// it because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tavik::SearchControllerTest)
#include "search_controller_test.moc"
