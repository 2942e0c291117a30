/*
 * Drives the main window through a real Session built on a temporary setup directory, with a
 * counting event pump, a scripted prompt and the system clock standing in for the user and the
 * event loop. Before each test, init creates the log, the session and the window in that order and
 * initializes the window; cleanup shuts it down and frees them in reverse. A test that needs a
 * fresh start calls cleanup then init, changing files in between; it must end with init so the
 * framework's own cleanup has a window to shut down. Log panes are read through Pane, which first
 * flushes the log's throttled view updates.
 */
#include "app/gui/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "common/paths.h"
#include "common/testsupport/test_support.h"
#include "options/clock.h"
#include "options/options.h"
#include "storage/personal_store.h"
#include "storage/word_index.h"
#include "ui/gui/testsupport/accessible_names.h"

namespace tavik {

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // Current directory and SetupDir for every test. The object lives for the whole run, so stores
  // and queries written by one test are still there for later tests unless that test removes them.
  QTemporaryDir m_dir;
  SharedState m_state;
  // Its onPump hook lets a test act from inside a long-running operation each time the window
  // pumps events.
  test::CountingPump m_pump;
  test::ScriptedPrompt m_prompt;
  SystemClock m_clock;
  // The window refers to the session and the session to the log, so cleanup frees them in the
  // reverse of this order.
  std::unique_ptr<MessageLog> m_log;
  std::unique_ptr<Session> m_session;
  std::unique_ptr<MainWindow> m_window;

  // A log pane's text once the log has shown it everything (pane updates in quick
  // succession reach the window a moment later).
  QPlainTextEdit* Pane(const char* name) {
    m_log->FlushView();
    return Find<QPlainTextEdit>(name);
  }

  template <typename T>
  T* Find(const char* name) {
    return test::FindControl<T>(m_window.get(), QLatin1String(name));
  }

 private slots:
  // The current directory is set first so relative files such as Tavik.log are created in m_dir.
  // SetupDir ends in '/' because file names are appended to it directly, as the expected warnings
  // show. The view is attached before Form_Initialize because the log drops pane changes while it
  // has no view, and startup messages would then never reach the panes.
  void init() {
    QDir::setCurrent(m_dir.path());
    m_state = SharedState{};
    m_state.SetupDir = m_dir.path() + QLatin1Char('/');
    m_log = std::make_unique<MessageLog>(m_pump);
    m_session = std::make_unique<Session>(m_state, *m_log, m_pump, m_prompt, m_clock);
    m_window = std::make_unique<MainWindow>(*m_session);
    m_log->SetView(m_window.get());
    m_window->Form_Initialize();
    m_window->show();
  }

  // Shutdown runs while the session and log still exist.
  void cleanup() {
    m_window->Shutdown();
    m_window.reset();
    m_session.reset();
    m_log.reset();
  }

  void initializationSetsStartValuesAndCreatesTheFiles() {
    QCOMPARE(m_window->objectName(), QStringLiteral("frmTavik"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Tavik"));
    QCOMPARE(m_state.QueryType, kAllWords);
    QCOMPARE(m_state.OutputDir, StartupDirectory());
    QVERIFY(Find<QRadioButton>("optAllWords")->isChecked());
    QVERIFY(!Find<QPushButton>("cmdSearchStop")->isEnabled());
    QVERIFY(!Find<QPushButton>("cmdAbort")->isEnabled());
    QVERIFY(!Find<QPushButton>("cmdAbortView")->isEnabled());
    auto* tree = Find<QTreeWidget>("tv1");
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Search Queries"));
    QCOMPARE(tree->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("R"));
    // Both files appear in m_dir because init made it the current directory.
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("Tavik.log"))));
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("Schema.txt"))));
  }

  // Each case starts SearchLAN at the opposite of the expected value, so a handler that changed
  // nothing would fail. Only a fully checked box turns the search on; a partially checked one
  // counts as off.
  void onlyATickedSearchLanBoxSearchesTheLan() {
    const struct {
      Qt::CheckState box;
      bool searchLan;
    } cases[] = {{Qt::Checked, true}, {Qt::Unchecked, false}, {Qt::PartiallyChecked, false}};
    for (const auto& c : cases) {
      m_state.SearchLAN = !c.searchLan;
      m_window->chkSearchLAN_Click(c.box);
      QCOMPARE(m_state.SearchLAN, c.searchLan);
    }
    // The Index tab is made current first because panels of hidden tabs are disabled and would
    // ignore the click.
    m_window->tbsMF_Click(2);  // the box is on the Index tab
    QTest::mouseClick(Find<QCheckBox>("chkSearchLAN"), Qt::LeftButton);
    // The last case left SearchLAN false and the box unticked, so the click ticks it and turns the
    // search on.
    QVERIFY(m_state.SearchLAN);
  }

  void thesaurusIsOfferedOnlyWhenItsStoreIsThere() {
    QVERIFY(!Find<QCheckBox>("chkUseThesaurus")->isEnabled());
    QVERIFY(m_window->mnuHelpDownloadThesaurus->isVisible());
    // Both missing stores are named, with what follows.
    const QString missing = Pane("txtOutputLog")->toPlainText();
    QVERIFY2(missing.contains(QStringLiteral("WARNING: No Thesaurus.mdb in ") + m_state.SetupDir +
                              QStringLiteral(": \"Use Thesaurus\" is not available.")),
             qPrintable(missing));
    QVERIFY2(missing.contains(QStringLiteral("WARNING: No StopWords.mdb in ") + m_state.SetupDir +
                              QStringLiteral(": common words are indexed and searched like any other word.")),
             qPrintable(missing));
    // Copies the two stores from the test data beside the binary into the setup directory, then
    // restarts so startup finds them.
    for (const char* store : {"Thesaurus.mdb", "StopWords.mdb"})
      QVERIFY(QFile::copy(test::BinaryDir() + QStringLiteral("/data/") + QLatin1String(store),
                          m_dir.filePath(QLatin1String(store))));
    cleanup();
    init();
    QVERIFY(Find<QCheckBox>("chkUseThesaurus")->isEnabled());
    QVERIFY(!m_window->mnuHelpDownloadThesaurus->isVisible());
    QVERIFY(!Pane("txtOutputLog")->toPlainText().contains(QStringLiteral("StopWord")));
    QVERIFY(!Pane("txtOutputLog")->toPlainText().contains(QStringLiteral("Thesaurus.mdb")));
    // Removed because m_dir outlives this test and later tests expect both stores to be missing.
    QFile::remove(m_dir.filePath(QStringLiteral("Thesaurus.mdb")));
    QFile::remove(m_dir.filePath(QStringLiteral("StopWords.mdb")));
  }

  // Overwrites Personal.mdb with 8192 bytes of 'x' and checks that startup logs the failure, loads
  // no saved queries, still tries the stop-word store and leaves the file untouched. Any existing
  // store is moved aside first and put back afterwards.
  void anUnreadablePersonalStoreIsReportedAndStartUpGoesOn() {
    cleanup();
    const QString personal = m_dir.filePath(QStringLiteral("Personal.mdb"));
    const QString kept = personal + QStringLiteral(".kept");
    QFile::remove(kept);
    // Short-circuits, so the rename is only tried when a store exists.
    QVERIFY(!QFile::exists(personal) || QFile::rename(personal, kept));
    QFile junk(personal);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    init();
    const QString log = Pane("txtOutputLog")->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("ERROR: Can not create Personal db link.")), qPrintable(log));
    QCOMPARE(Find<QTreeWidget>("tv1")->topLevelItem(0)->childCount(), 0);
    // The stop-word store is still tried after it.
    QVERIFY(log.indexOf(QStringLiteral("ERROR: Failed to initailize StopWord db.")) >
            log.indexOf(QStringLiteral("ERROR: Can not create Personal db link.")));
    QCOMPARE(QFile(personal).size(), qint64(8192));  // a store that cannot be read is left as it was
    cleanup();
    QFile::remove(personal);
    // After restoring the store, init runs again so the window exists for the framework's cleanup.
    if (QFile::exists(kept)) QFile::rename(kept, personal);
    init();
  }

  // Checks that a shared word index applied in Options is read at the next start, that a failed
  // connection is logged and startup goes on, and that the setting is kept.
  void theWordIndexAppliedInOptionsIsTheOneTheNextStartUses() {
    QVERIFY2(Pane("txtOutputLog")->toPlainText().contains(QStringLiteral("Word index: ") + m_state.SetupDir),
             qPrintable(Pane("txtOutputLog")->toPlainText()));
    // No server listens in a socket directory that does not exist: the start
    // names it and goes on without a word index.
    const auto local = qScopeGuard([this] {
      WordIndex index(*m_log);
      PersonalStore personal(*m_log, index);
      QVERIFY(personal.OpenPersonalDb(m_state.SetupDir) && personal.SaveWordIndexSetting(QString()).ok());
    });
    Options& options = *m_session->options();
    options.wordIndex().txtWordIndexServer = QStringLiteral("host=/nonexistent-tavik-socket dbname=team");
    // Apply saves the setting; the restart that follows must then read it back.
    options.cmdApply_Click();
    cleanup();
    init();
    const QString log = Pane("txtOutputLog")->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("Word index: shared, local/team (set in Options)")),
             qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("ERROR: failed to init WI db.")), qPrintable(log));
    QCOMPARE(m_session->options()->wordIndex().txtWordIndexServer,
             QStringLiteral("host=/nonexistent-tavik-socket dbname=team"));
  }

  // Each of the three tabs carries a caption, the data Group1 to Group3 by position, and a
  // non-empty tooltip.
  void tabsHaveTheirCaptionsKeysAndTips() {
    auto* tabs = Find<QTabBar>("tbsMF");
    QCOMPARE(tabs->count(), 3);
    const QStringList captions{"Search", "Results", "Index"};
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(tabs->tabText(i), captions[i]);
      QCOMPARE(tabs->tabData(i).toString(), QStringLiteral("Group%1").arg(i + 1));
      QVERIFY(!tabs->tabToolTip(i).isEmpty());
    }
  }

  // Only the current tab's panel is shown and enabled. Text logged to the search pane stays there
  // after switching away and back.
  void switchingTabsKeepsEachPanelsContents() {
    m_log->LogMessage(QStringLiteral("searching"), kSearchLog);
    auto* tabs = Find<QTabBar>("tbsMF");
    tabs->setCurrentIndex(2);
    QVERIFY(!Find<QWidget>("picOptions0")->isVisible());
    QVERIFY(!Find<QWidget>("picOptions0")->isEnabled());
    QVERIFY(!Find<QWidget>("picOptions1")->isEnabled());
    QVERIFY(Find<QWidget>("picOptions2")->isVisible());
    QVERIFY(Find<QWidget>("picOptions2")->isEnabled());
    tabs->setCurrentIndex(0);
    QVERIFY(Find<QWidget>("picOptions0")->isVisible());
    QCOMPARE(Pane("txtSQLog")->toPlainText(), QStringLiteral("searching"));
  }

  void logPanesMirrorTheLogWithTheLatestTextSelected() {
    m_log->LogMessage(QStringLiteral("one"), kOutputLog);
    // Unit 7 is neither the search nor the index unit, so BoxIndex sends it to pane 2, the output
    // pane.
    m_log->LogMessage(QStringLiteral("two"), 7);
    auto* pane = Pane("txtOutputLog");
    QVERIFY(pane->toPlainText().endsWith(QStringLiteral("\none\ntwo")));
    // The pane selects the text of the latest message only.
    QCOMPARE(pane->textCursor().selectedText(), QStringLiteral("two"));
    // ProgressStart adds a line break behind which the progress line is kept. Each ProgressShow
    // then replaces that tail, so on the empty index pane "1%" then "2%" leaves "\n2%".
    m_log->ProgressStart(kIndexLog);
    m_log->ProgressShow(QStringLiteral("1%"), kIndexLog);
    m_log->ProgressShow(QStringLiteral("2%"), kIndexLog);
    // QTRY_COMPARE waits because the second rewrite may reach the view only after the throttle
    // interval.
    QTRY_COMPARE(Find<QPlainTextEdit>("txtWILog")->toPlainText(), QStringLiteral("\n2%"));
  }

  void optionButtonsSetTheQueryType() {
    const struct {
      const char* name;
      int type;
    } cases[] = {{"optIntelligentPhrase", 3}, {"optAnyWords", 2}, {"optExactPhrase", 4}, {"optAllWords", 1}};
    for (const auto& c : cases) {
      QTest::mouseClick(Find<QRadioButton>(c.name), Qt::LeftButton);
      QCOMPARE(m_state.QueryType, c.type);
    }
    // Clicking twice shows the box toggles the flag both ways.
    Find<QCheckBox>("chkMaxResIgnore")->click();
    QVERIFY(m_state.IgnoreMaxResults);
    Find<QCheckBox>("chkMaxResIgnore")->click();
    QVERIFY(!m_state.IgnoreMaxResults);
  }

  void choosingADirectorySetsSearchDirWithATrailingSlash() {
    QTemporaryDir other;
    m_window->SetDir1Path(other.path());
    QCOMPARE(m_state.SearchDir, other.path() + QLatin1Char('/'));
    // The root already ends in '/' and gets no second slash.
    m_window->SetDir1Path(QStringLiteral("/"));
    QCOMPARE(m_state.SearchDir, QStringLiteral("/"));
  }

  // The Drive1 entry whose data is "/" moves SearchDir to the root, even after Dir1 pointed
  // elsewhere.
  void choosingAVolumePointsDir1AtItsRoot() {
    auto* drives = Find<QComboBox>("Drive1");
    QVERIFY(drives->count() > 0);
    int rootIndex = drives->findData(QStringLiteral("/"));
    QVERIFY(rootIndex >= 0);
    m_window->SetDir1Path(m_dir.path());
    m_window->SetDrive1Index(rootIndex);
    QCOMPARE(m_state.SearchDir, QStringLiteral("/"));
  }

  // Runs end to end: index one file, search it, then restart and find the saved query again.
  void createIndexesTheChosenDirectoryAndRestoresTheButtons() {
    QTemporaryDir docs;
    QFile note(docs.filePath(QStringLiteral("note.txt")));
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.write("Lamp and harbor\n");
    note.close();
    m_window->SetDir1Path(docs.path());
    Find<QTabBar>("tbsMF")->setCurrentIndex(2);
    auto* create = Find<QPushButton>("cmdCreate");
    QTest::mouseClick(create, Qt::LeftButton);
    const QString log = Pane("txtWILog")->toPlainText();
    QVERIFY2(log.startsWith(QStringLiteral("Initiating word index creation.")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("Searching : ") + note.fileName()), qPrintable(log));
    QVERIFY(create->isEnabled());
    QVERIFY(!Find<QPushButton>("cmdAbort")->isEnabled());
    QVERIFY(!m_state.IndexBusy);
    // The word is stored in lower case; the search below types "Harbor" and the tree shows it as
    // "harbor".
    QVERIFY(m_session->wordIndex().GetWordId(QStringLiteral("harbor")) > 0);

    // The search finds it and the query appears in the tree with its result.
    Find<QTabBar>("tbsMF")->setCurrentIndex(0);
    Find<QLineEdit>("txtSearchQuery")->setText(QStringLiteral("Harbor"));
    QTest::mouseClick(Find<QPushButton>("cmdSearch"), Qt::LeftButton);
    const QString searchLog = Pane("txtSQLog")->toPlainText();
    QVERIFY2(searchLog.contains(QStringLiteral("Completed search query.  1 records retrieved.")),
             qPrintable(searchLog));
    QTreeWidgetItem* root = Find<QTreeWidget>("tv1")->topLevelItem(0);
    QCOMPARE(root->childCount(), 1);
    QCOMPARE(root->child(0)->text(0), QStringLiteral("All(1) [ harbor ]"));
    QCOMPARE(root->child(0)->childCount(), 1);
    QVERIFY(root->child(0)->child(0)->text(0).startsWith(QStringLiteral("Result1. <") + note.fileName()));

    // The query and its result come back at the next start.
    cleanup();
    init();
    root = Find<QTreeWidget>("tv1")->topLevelItem(0);
    QVERIFY(root->childCount() >= 1);
    QCOMPARE(root->child(root->childCount() - 1)->text(0), QStringLiteral("All(1) [ harbor ]"));
    QCOMPARE(m_session->Queries.back().Locations.size(), size_t(1));
  }

  // Closing the program in the middle of a file keeps the files done before it,
  // and marks the one under way as not indexed.
  void shuttingDownDuringCreateKeepsWhatIsComplete() {
    QTemporaryDir docs;
    const QString done = docs.filePath(QStringLiteral("done.txt"));
    const QString underway = docs.filePath(QStringLiteral("s/underway.txt"));
    QVERIFY(QDir().mkpath(docs.filePath(QStringLiteral("s"))));
    QByteArray many;
    // Forty lines give the second file enough pumps for the third to fall inside it.
    for (int i = 0; i < 40; ++i) many += "line " + QByteArray::number(i) + " lantern\n";
    for (const auto& [path, text] :
         {std::pair{done, QByteArray("harbor lights\n")}, std::pair{underway, many}}) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(text);
    }
    m_window->SetDir1Path(docs.path());
    Find<QTabBar>("tbsMF")->setCurrentIndex(2);
    int pumps = 0;
    m_pump.onPump = [&] {
      // The && short-circuits, so pumps are counted only once the second file is under way.
      if (Pane("txtWILog")->toPlainText().contains(QStringLiteral("Searching : ") + underway) && ++pumps == 3)
        m_window->Shutdown();
    };
    QTest::mouseClick(Find<QPushButton>("cmdCreate"), Qt::LeftButton);
    // Cleared because the hook captures the local counter by reference and must not run after this
    // test returns.
    m_pump.onPump = nullptr;
    QVERIFY(pumps >= 3);

    // A separate WordIndex over the same setup directory reads what the shutdown left on disk.
    test::RecordingLog log;
    WordIndex index(log);
    QVERIFY(index.OpenWordIndexDb(m_state.SetupDir));
    QVERIFY(index.GetWordId(QStringLiteral("harbor")) > 0);
    QVERIFY(index.GetSourceId(done, kFileTableName) > 0);
    // The second file keeps this last-updated value, which the test expects for a file marked as
    // not indexed.
    QCOMPARE(index.GetSourceLastUpdated(underway, kFileTableName),
             QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
  }

  // Each tab is made current in turn because controls on hidden tabs are not checked while hidden.
  void aScreenReaderCanNameEveryControlAndTellTheLogsApart() {
    auto* tabs = Find<QTabBar>("tbsMF");
    for (int tab = 0; tab < tabs->count(); ++tab) {
      tabs->setCurrentIndex(tab);
      QVERIFY(test::AllControlsNamed(m_window.get()));
    }
    tabs->setCurrentIndex(0);
    // Both frames on the Search tab show "Output Log"; the search's is heard as its own.
    auto* searchFrame = Find<QGroupBox>("frmSQLog");
    QCOMPARE(searchFrame->title(), QStringLiteral("Output Log"));
    QCOMPARE(Find<QGroupBox>("frmOutputLog")->title(), QStringLiteral("Output Log"));
    QCOMPARE(test::AccessibleName(searchFrame), QStringLiteral("Search Log"));
    QCOMPARE(test::AccessibleName(Find<QWidget>("txtSQLog")), QStringLiteral("Search Log"));
    QVERIFY(test::AccessibleName(Find<QWidget>("frmOutputLog")) != QStringLiteral("Search Log"));
  }

  void controlsWithoutAVisibleLabelHaveAccessibleNames() {
    // These controls carry no visible label of their own, so each needs an explicit accessible
    // name.
    for (const char* name : {"txtSearchQuery", "txtMaxResult", "tv1", "rtxtResults", "txtSQLog", "txtWILog",
                             "txtOutputLog", "Drive1", "Dir1"}) {
      QVERIFY2(!Find<QWidget>(name)->accessibleName().isEmpty(), name);
    }
  }
};

}  // namespace tavik

QTEST_MAIN(tavik::MainWindowTest)
#include "main_window_test.moc"
