// The Results tab end to end over a real session (word index, personal store,
// conversion service in a scratch setup directory): the tree and its pop-up
// menu, viewing with highlighting, Abort View, the Result Viewer's Find Next,
// moving the shown file, and printing to a PDF read back with pdftotext.
#include "results/gui/results_controller.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "common/paths.h"
#include "common/testsupport/test_support.h"
#include "indexer/convert/conversion_service.h"
#include "options/clock.h"
#include "options/options.h"
#include "results/gui/result_viewer_window.h"
#include "results/query_text.h"
#include "storage/personal_store.h"
#include "storage/stop_words_store.h"
#include "storage/word_index.h"
#include "text/reformat_text.h"

namespace tavik {

// QtTest runs init before and cleanup after each private slot, so every test starts with its own
// scratch directory, stores, widgets and controller.
class ResultsControllerTest : public QObject {
  Q_OBJECT

 private:
  // The scratch directory is also made the current directory for the test, and is removed in
  // cleanup.
  std::unique_ptr<QTemporaryDir> m_dir;
  SharedState m_state;
  test::CountingPump m_pump;
  test::ScriptedPrompt m_prompt;
  SystemClock m_clock;
  // What the program's start-up gives the Results tab.
  struct Stores {
    // wordIndex is declared before personal, which takes it, so it is built first. options is
    // declared last and is built from the shared state.
    Stores(SharedState& state, LogSink& log, const Clock& clock)
        : wordIndex(log), personal(log, wordIndex), options(state, log, clock) {}
    WordIndex wordIndex;
    PersonalStore personal;
    StopWordsStore stopWords;
    ConversionService converter;
    Options options;
    // The controller gets this list by reference through ResultsServices, so queries pushed here
    // are the ones it sees.
    std::vector<QueryRecord> queries;
  };
  std::unique_ptr<test::RecordingLog> m_log;
  std::unique_ptr<Stores> m_stores;
  std::unique_ptr<QWidget> m_window;
  ResultsWidgets m_w;
  // The controller is a child of m_window, so resetting the window in cleanup deletes it.
  ResultsController* m_controller = nullptr;
  // The paths handed to the browser opener, recorded instead of opening a browser window.
  QStringList m_browsed;

  QString Path(const QString& name) const { return m_dir->filePath(name); }
  // Truncates any earlier content and returns the file's full path. A write that cannot be opened
  // ends the run with qFatal.
  QString Write(const QString& name, const QByteArray& bytes) {
    QFile f(Path(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(name));
    f.write(bytes);
    return f.fileName();
  }
  // Registers the path with the word index under the table name (the file table by default) and
  // returns the id the index gave it.
  qint64 Source(const QString& path, const QString& table = kFileTableName) {
    bool changed = false;
    if (!m_stores->wordIndex.AddOrUpdateSource(path, table, QDateTime::currentDateTime(), changed))
      qFatal("cannot add the source %s", qPrintable(path));
    return m_stores->wordIndex.GetSourceId(path, table);
  }
  // Adds a query as the search does: nodes, then the list.
  QueryRecord& Run(const QString& typed, int type, const std::vector<qint64>& sources,
                   const QStringList& words, int ut = 0) {
    // AddQueryNodes fills the labels of the locations and the node key in q. The query is pushed
    // only after that, so the stored copy carries them. The returned reference stays valid because
    // init reserves sixteen entries.
    QueryRecord q;
    q.Query = QStringLiteral("[ ") + typed + QStringLiteral(" ]");
    q.Type = type;
    q.UT = ut;
    for (qint64 s : sources) q.Locations.push_back({QString(), s, 0, 0});
    // Each word gets itself as its only form, so no synonyms are searched.
    for (const QString& w : words) q.Words.push_back({w, {w}});
    m_controller->AddQueryNodes(q, int(m_stores->queries.size()));
    m_stores->queries.push_back(q);
    return m_stores->queries.back();
  }
  QTreeWidgetItem* Item(const QString& text) {
    // Searches every level of the tree for an exact label and takes the first match.
    const QList<QTreeWidgetItem*> found = m_w.tv1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty()) qFatal("no node %s", qPrintable(text));
    return found.first();
  }
  // Finds a result node by the label that AddQueryNodes wrote into the query's location.
  QTreeWidgetItem* ResultItem(const QueryRecord& q, int i) { return Item(q.Locations[size_t(i)].Label); }
  void Select(QTreeWidgetItem* item) { m_w.tv1->setCurrentItem(item); }
  QString Shown() const { return m_w.rtxtResults->toPlainText(); }
  QString OutputLog() const { return m_log->Texts(kOutputLog).join(QLatin1Char('\n')); }

  // The format of character `at` of a box.
  // Prints the shown text through a printer writing `pdfName`, and reads the
  // printed lines back, each with its blanks folded; empty lines are left out.
  QStringList PrintedLines(const QString& pdfName) {
    const QString pdf = Path(pdfName);
    // The chooser sends the print job to a PDF file and returns true so printing goes ahead. The
    // file is read back only after the trigger returns.
    m_controller->SetPrinterChooser([pdf](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      return true;
    });
    m_w.menuSearchResultPrint->trigger();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // If pdftotext hangs, the single error line makes the caller's comparison fail instead of
    // blocking the run.
    if (!pdftotext.waitForFinished(30000)) return {QStringLiteral("pdftotext did not finish")};
    QStringList printed;
    for (const QString& line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n')))
      if (!line.simplified().isEmpty()) printed << line.simplified();
    return printed;
  }
  static QTextCharFormat FormatAt(QTextEdit* box, int at) {
    QTextCursor c(box->document());
    // A cursor's charFormat is that of the character just before it, so position at + 1 reads
    // character at.
    c.setPosition(at + 1);
    return c.charFormat();
  }
  static bool Highlighted(QTextEdit* box, int at) {
    const QTextCharFormat f = FormatAt(box, at);
    // Matches kHighlightColour and bold, the format Highlight applies.
    return f.foreground().color() == QColor(0, 0, 255) && f.fontWeight() == QFont::Bold;
  }
  // The characters of the box that are highlighted, as runs joined by "|".
  static QString HighlightedRuns(QTextEdit* box) {
    // A "|" follows each run that ends before the text does. For "house house house" all three
    // keywords become "house|house|house", with no bar after the last run.
    const QString text = box->toPlainText();
    QString runs;
    bool in = false;
    for (int i = 0; i < text.size(); ++i) {
      // A line end takes the format of the line after it: never a keyword.
      const bool h = text[i] != QLatin1Char('\n') && Highlighted(box, i);
      if (h) runs += text[i];
      if (in && !h) runs += QLatin1Char('|');
      in = h;
    }
    return runs;
  }

 private slots:
  void init() {
    // The order follows start-up: the shared state is reset, the stores are made, the word index
    // is opened in the setup directory, the folders are set, and then the personal database is
    // opened. TempDir depends on whether the conversion service found Word.
    m_dir = std::make_unique<QTemporaryDir>();
    QDir::setCurrent(m_dir->path());
    m_state = SharedState{};
    m_state.SetupDir = m_dir->path() + QLatin1Char('/');
    m_pump.count = 0;
    m_pump.onPump = nullptr;
    m_prompt.asked.clear();
    m_log = std::make_unique<test::RecordingLog>();
    m_stores = std::make_unique<Stores>(m_state, *m_log, m_clock);
    m_stores->converter.LocateWord();
    QVERIFY(m_stores->wordIndex.OpenWordIndexDb(m_state.SetupDir));
    m_state.SearchDir = m_state.OutputDir = m_state.DepositDir = StartupDirectory();
    m_state.TempDir =
        m_stores->converter.IsWordAvailable() ? m_stores->converter.WorkDir() : StartupDirectory();
    QVERIFY(m_stores->personal.OpenPersonalDb(m_state.SetupDir));
    m_stores->queries.reserve(16);  // tests hold references into the list
    QDir(m_dir->path()).mkpath(QStringLiteral("deposit"));
    // A chosen deposit folder is the default. The copy test clears DepositChosen to reach the
    // prompt.
    ChooseDepositDir(m_state, Path(QStringLiteral("deposit/")));

    m_window = std::make_unique<QWidget>();
    m_w.tv1 = new QTreeWidget(m_window.get());
    m_w.tv1->setObjectName(QStringLiteral("tv1"));
    m_w.rtxtResults = new QTextEdit(m_window.get());
    m_w.cmdPrintView = new QPushButton(QStringLiteral("Print View"), m_window.get());
    m_w.cmdAbortView = new QPushButton(QStringLiteral("Abort View"), m_window.get());
    // Starts disabled. The abort test checks that a loading view enables it and that the view
    // leaves it disabled again.
    m_w.cmdAbortView->setEnabled(false);
    m_w.TimerAbort = new QTimer(m_window.get());
    m_w.mnuSearchResult = new QMenu(QStringLiteral("Search Result"), m_window.get());
    m_w.menuSearchResultView = m_w.mnuSearchResult->addAction(QStringLiteral("View"));
    m_w.menuSearchResultBrowse = m_w.mnuSearchResult->addAction(QStringLiteral("Browse"));
    m_w.menuSearchResultDelete = m_w.mnuSearchResult->addAction(QStringLiteral("Delete"));
    m_w.menuSearchResultCopy = m_w.mnuSearchResult->addAction(QStringLiteral("Copy"));
    m_w.menuSearchResultMove = m_w.mnuSearchResult->addAction(QStringLiteral("Move"));
    m_w.menuSearchResultPrint = m_w.mnuSearchResult->addAction(QStringLiteral("Print"));
    StopWordsStore& stopWords = m_stores->stopWords;
    Options& options = m_stores->options;
    // The lambdas capture stores by reference. cleanup therefore deletes the window, and with it
    // the controller, before the stores.
    m_controller = new ResultsController(
        ResultsServices{m_state, *m_log, m_pump, m_prompt, m_stores->wordIndex, m_stores->personal,
                        m_stores->converter, m_stores->queries,
                        [&stopWords](const QString& word) { return stopWords.IsStopWord(word); },
                        [&options] { return options.GetCurrentDrive(); },
                        [&options](const QString& dir) { options.ChooseDeposit(dir); }},
        m_w, m_window.get());
    m_browsed.clear();
    // Browse records the path instead of making a real browser window.
    m_controller->SetBrowserOpener([this](const QString& path) { m_browsed << path; });
    m_window->show();
  }

  void cleanup() {
    // The window goes first, taking the controller, viewer and browser with it, while the stores
    // they use still exist. The current directory is moved out of the scratch directory before
    // that directory is removed.
    m_window.reset();
    m_stores.reset();
    m_log.reset();
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
  }

  void queriesBecomeNodesWithTheirTypeIconAndOneChildPerResult() {
    const qint64 a = Source(Write(QStringLiteral("a.txt"), "house"));
    const qint64 b = Source(Write(QStringLiteral("b.txt"), "house"));
    QueryRecord& q = Run(QStringLiteral("house"), 2, {a, b}, {QStringLiteral("hous")});
    Run(QStringLiteral("none"), 4, {}, {QStringLiteral("none")});
    QTreeWidgetItem* root = m_w.tv1->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("Search Queries"));
    QCOMPARE(root->data(0, Qt::UserRole).toString(), QStringLiteral("R"));
    QCOMPARE(root->childCount(), 2);
    QTreeWidgetItem* node = root->child(0);
    QCOMPARE(node->text(0), QStringLiteral("Any(2) [ house ]"));
    QCOMPARE(node->data(0, Qt::UserRole).toString(), q.NodeKey);
    QVERIFY(!node->icon(0).isNull());
    QCOMPARE(node->childCount(), 2);
    QCOMPARE(node->child(1)->text(0), QStringLiteral("Result2. <") + Path(QStringLiteral("b.txt")) +
                                          QStringLiteral(">-<<file>>-<1, 1>"));
    QVERIFY(!node->child(1)->icon(0).isNull());
    QCOMPARE(root->child(1)->text(0), QStringLiteral("EPhrase(0) [ none ]"));
    QCOMPARE(root->child(1)->childCount(), 0);
    // Each query type has an icon of its own.
    QVERIFY(node->icon(0).pixmap(16).toImage() != root->child(1)->icon(0).pixmap(16).toImage());

    // Delete from the pop-up menu removes the query node with its results.
    Select(node);
    m_w.menuSearchResultDelete->trigger();
    QCOMPARE(root->childCount(), 1);
    QCOMPARE(m_stores->queries.size(), size_t(1));
    QVERIFY(OutputLog().contains(QStringLiteral("Deleted Item : Any(2) [ house ]")));

    // The same query again shows no second node.
    Run(QStringLiteral("none"), 4, {}, {QStringLiteral("none")});
    QCOMPARE(root->childCount(), 1);
    QVERIFY(OutputLog().contains(QStringLiteral("WARNING: Failed to display result. Duplicate query.")));

    // Deleting the root empties the tree but keeps the root.
    Select(root);
    m_w.menuSearchResultDelete->trigger();
    QCOMPARE(m_w.tv1->topLevelItemCount(), 1);
    QCOMPARE(m_w.tv1->topLevelItem(0)->childCount(), 0);
    QVERIFY(m_stores->queries.empty());
  }

  // The tree is expanded so that each result has a visible rectangle to right-click. Of the four
  // labels, "page.html" and "old.htm" match; "PAGE.HTM" fails the case-sensitive check and
  // "note.txt" has no HTML extension.
  void thePopUpOffersBrowseOnlyForHtmlResults() {
    const qint64 html = Source(Write(QStringLiteral("page.html"), "<p>house</p>"));
    const qint64 htm = Source(Write(QStringLiteral("old.htm"), "<p>house</p>"));
    const qint64 caps = Source(Write(QStringLiteral("PAGE.HTM"), "<p>house</p>"));
    const qint64 txt = Source(Write(QStringLiteral("note.txt"), "house"));
    QueryRecord& q = Run(QStringLiteral("house"), 1, {html, htm, caps, txt}, {QStringLiteral("hous")});
    m_w.tv1->expandAll();
    const bool expected[] = {true, true, false, false};
    for (int i = 0; i < 4; ++i) {
      QTreeWidgetItem* item = ResultItem(q, i);
      m_controller->tv1_MouseUp(m_w.tv1->visualItemRect(item).center());
      QCOMPARE(m_w.tv1->currentItem(), item);
      QCOMPARE(m_w.menuSearchResultBrowse->isVisible(), expected[i]);
      QVERIFY(m_w.mnuSearchResult->isVisible());
      m_w.mnuSearchResult->hide();
    }
    // A browser that cannot show pages is never offered.
    m_controller->SetBrowserAvailable([] { return false; });
    Select(ResultItem(q, 0));
    QVERIFY(!m_controller->BrowseOffered());

    // Browse views the page and opens it; a page named in capitals is only viewed.
    Select(ResultItem(q, 0));
    // The Browse handler is called directly, so it runs even though the pop-up would now hide
    // Browse.
    m_controller->menuSearchResultBrowse_Click();
    QCOMPARE(m_browsed, QStringList{Path(QStringLiteral("page.html"))});
    Select(ResultItem(q, 2));
    m_controller->menuSearchResultBrowse_Click();
    QCOMPARE(m_browsed.size(), 1);
    QVERIFY(Shown().contains(QStringLiteral("house")));
  }

  // A real browser window is made here. Deleting it at the end leaves the controller's QPointer
  // null.
  void theResultBrowserSearchesTheHelpBookAndHidesSearchWithoutIt() {
    const QString page = Write(QStringLiteral("page.html"), "<title>Page</title>");
    const QUrl help = QUrl::fromLocalFile(Write(QStringLiteral("help.html"), "<title>Help</title>"));
    m_controller->SetBrowserSearchPage([&] { return help; });
    m_controller->OpenInBrowser(page);
    QVERIFY(m_controller->browser());
    auto* search = m_controller->browser()->tbToolBar->findChild<QAction*>(QStringLiteral("Search"));
    QCOMPARE(m_controller->browser()->SearchPage(), help);
    QVERIFY(search->isVisible());
    // No help book: nowhere to search, so no Search button.
    m_controller->SetBrowserSearchPage([] { return QUrl(); });
    m_controller->OpenInBrowser(page);
    QVERIFY(!search->isVisible());
    delete m_controller->browser();
  }

  // After the first result is deleted, the second is renumbered "Result1" and the query's count
  // drops to 1.
  void aDeletedResultLeavesItsQueryNodeCountingTheRestAndARerunReplacesIt() {
    const QString a = Write(QStringLiteral("a.txt"), "house");
    const QString b = Write(QStringLiteral("b.txt"), "a house");
    QueryRecord& q = Run(QStringLiteral("house"), 1, {Source(a), Source(b)}, {QStringLiteral("hous")});
    Select(ResultItem(q, 0));
    m_w.menuSearchResultDelete->trigger();
    QTreeWidgetItem* node = Item(QStringLiteral("All(1) [ house ]"));
    QCOMPARE(node->childCount(), 1);
    QCOMPARE(node->child(0)->text(0), QStringLiteral("Result1. <%1>-<<file>>-<1, 1>").arg(b));
    // The renumbered result is still viewed, and deleted by its new node.
    Select(node->child(0));
    m_controller->tv1_DblClick();
    QCOMPARE(Shown(), QStringLiteral("a house"));

    // Running the query again replaces it: one node, the new count, no warning.
    QueryRecord again;
    again.Query = QStringLiteral("[ house ]");
    again.Type = 1;
    again.Locations = {{QString(), Source(a), 0, 0}, {QString(), Source(b), 0, 0}};
    // The rerun has the same "[ house ]" text and type. It replaces the earlier query, so the list
    // and the tree each keep one entry, now with two results.
    m_controller->AddSearchedQuery(again, int(m_stores->queries.size()) + 1);
    m_stores->queries.push_back(again);
    QTreeWidgetItem* root = m_w.tv1->topLevelItem(0);
    QCOMPARE(root->childCount(), 1);
    QCOMPARE(root->child(0)->text(0), QStringLiteral("All(2) [ house ]"));
    QCOMPARE(root->child(0)->childCount(), 2);
    QCOMPARE(m_stores->queries.size(), size_t(1));
    QVERIFY(
        OutputLog().contains(QStringLiteral("Query run again: its new results replace the earlier ones.")));
    QVERIFY(!OutputLog().contains(QStringLiteral("Duplicate query")));
  }

  // Only result nodes are viewed. Query and root nodes leave the box empty and the view idle.
  void doubleClickingAQueryNodeShowsNothing() {
    const qint64 a = Source(Write(QStringLiteral("a.txt"), "house"));
    QueryRecord& q = Run(QStringLiteral("house"), 1, {a}, {QStringLiteral("hous")});
    Select(Item(m_w.tv1->topLevelItem(0)->child(0)->text(0)));
    m_controller->tv1_DblClick();
    QVERIFY(Shown().isEmpty());
    QVERIFY(!m_w.cmdAbortView->isEnabled());
    QVERIFY(!m_controller->viewState().viewing);
    // The root neither.
    Select(m_w.tv1->topLevelItem(0));
    m_controller->tv1_DblClick();
    QVERIFY(Shown().isEmpty());
    Q_UNUSED(q);
  }

  // The stems "hous" and "card" highlight the whole words "house", "cards", "Houses" and "card".
  // Each run is followed by punctuation or a blank, so each gets a bar.
  void viewingAFileColoursEveryKeywordBlueAndBold() {
    const QString path =
        Write(QStringLiteral("story.txt"), "The house of cards.\nHouses fall; a card stays.");
    QueryRecord& q = Run(QStringLiteral("house cards"), 1, {Source(path)},
                         {QStringLiteral("hous"), QStringLiteral("card")});
    Select(ResultItem(q, 0));
    m_controller->tv1_DblClick();
    QCOMPARE(Shown(), QStringLiteral("The house of cards.\nHouses fall; a card stays."));
    QCOMPARE(HighlightedRuns(m_w.rtxtResults), QStringLiteral("house|cards|Houses|card|"));
    QCOMPARE(FormatAt(m_w.rtxtResults, 0).fontWeight(), int(QFont::Normal));
    QVERIFY(!m_w.cmdAbortView->isEnabled());
    QCOMPARE(m_controller->viewState().viewedPath, path);

    // The same file of the same query is on show already: nothing is reloaded.
    Write(QStringLiteral("story.txt"), "changed");
    // The file has changed on disk, but the same result of the same query is already shown, so the
    // old text stays.
    m_controller->tv1_DblClick();
    QVERIFY(Shown().startsWith(QStringLiteral("The house")));
  }

  // Matching ignores case. The second "house, of cards" has a comma inside, so only the first
  // phrase is one hit.
  void anExactPhraseIsHighlightedAsOneHitAndSynonymsAreHighlighted() {
    const QString path = Write(QStringLiteral("p.txt"), "A House of Cards; a house, of cards.");
    QueryRecord& exact = Run(QStringLiteral("house of cards"), 4, {Source(path)}, {QStringLiteral("house")});
    Select(ResultItem(exact, 0));
    m_controller->tv1_DblClick();
    QCOMPARE(HighlightedRuns(m_w.rtxtResults), QStringLiteral("House of Cards|"));

    const QString other = Write(QStringLiteral("t.txt"), "a home, a dwelling and a house");
    QueryRecord thesaurus;
    thesaurus.Query = QStringLiteral("[ home ]");
    thesaurus.Type = 1;
    // The plural forms "dwellings" and "houses" still highlight "dwelling" and "house" in the
    // text. The last run ends the text, so it gets no bar.
    thesaurus.UT = 255;
    thesaurus.Locations.push_back({QString(), Source(other), 0, 0});
    thesaurus.Words.push_back(
        {QStringLiteral("home"),
         {QStringLiteral("home"), QStringLiteral("dwellings"), QStringLiteral("houses")}});
    m_controller->AddQueryNodes(thesaurus, 1);
    m_stores->queries.push_back(thesaurus);
    Select(Item(thesaurus.Locations[0].Label));
    m_controller->tv1_DblClick();
    QCOMPARE(HighlightedRuns(m_w.rtxtResults), QStringLiteral("home|dwelling|house"));
  }

  // The location's field 8 and record 10 are shown one-based, as "F9" and "Record: 11". Svalbard
  // is highlighted twice: in the value and again in the F9 line of the whole row.
  void aTableResultShowsItsRecordInItsRowWrappedAt65AndAt120InTheViewer() {
    const QString book = test::Fixture(QStringLiteral("xlsx/DataTableCities.xlsx"));
    QueryRecord q;
    q.Query = QStringLiteral("[ svalbard ]");
    q.Type = 1;
    q.Words.push_back({QStringLiteral("svalbard"), {}});
    q.Locations.push_back({QString(), Source(book, QStringLiteral("Table")), 8, 10});
    m_controller->AddQueryNodes(q, 0);
    m_stores->queries.push_back(q);
    Select(Item(m_stores->queries[0].Locations[0].Label));
    m_controller->tv1_DblClick();
    // Where the hit is, the value, then the whole row (a sheet's columns are
    // named F1, F2, ...; empty and number cells hold no text).
    const QStringList row{QStringLiteral("F1: (no text)"),
                          QStringLiteral("F2: (no text)"),
                          QStringLiteral("F3: Mumbai, India"),
                          QStringLiteral("F4: (no text)"),
                          QStringLiteral("F5: (no text)"),
                          QStringLiteral("F6: (no text)"),
                          QStringLiteral("F7: (no text)"),
                          QStringLiteral("F8: (no text)"),
                          QStringLiteral("F9: Longyearbyen, Svalbard"),
                          QStringLiteral("F10: (no text)"),
                          QStringLiteral("F11: (no text)"),
                          QStringLiteral("F12: (no text)")};
    const QString header = QStringLiteral("Table: Table   Field: F9   Record: 11\n\n");
    const QString wholeRow = QStringLiteral("\n\nWhole row:\n") + row.join(QLatin1Char('\n'));
    QCOMPARE(Shown(), header + QStringLiteral("Longyearbyen, Svalbard") + wholeRow);
    QCOMPARE(HighlightedRuns(m_w.rtxtResults), QStringLiteral("Svalbard|Svalbard|"));

    // A long record: wrapped at 65 in the box and at 120 in the viewer.
    QString record;
    for (int i = 0; i < 40; ++i) record += QStringLiteral("svalbard%1 ").arg(i);
    // The fetched record is replaced by forty words. ReformatText ends lines with "\r\n", which
    // are turned into "\n" because the box's plain text uses "\n".
    m_controller->SetRecordFetch([&](const QString&, const QString&, qint64, qint64) { return record; });
    m_controller->tv1_DblClick();
    QCOMPARE(Shown(), header +
                          ReformatText(record, 65, QStringLiteral("\r\n"))
                              .replace(QStringLiteral("\r\n"), QStringLiteral("\n")) +
                          wholeRow);
    m_controller->menuSearchResultView_Click();
    QCOMPARE(m_controller->viewer()->rTxtResultViewer->toPlainText(),
             header +
                 ReformatText(record, 120, QStringLiteral("\r\n"))
                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n")) +
                 wholeRow);

    // A row that cannot be read leaves the field named by its number.
    m_controller->SetRowFetch(
        [](const QString&, const QString&, qint64) { return std::vector<RecordField>{}; });
    // With no row fields, the header names the field by its number, 9, and the whole row is left
    // out.
    m_controller->tv1_DblClick();
    QVERIFY(Shown().startsWith(QStringLiteral("Table: Table   Field: 9   Record: 11\n\nsvalbard0 ")));
    QVERIFY(!Shown().contains(QStringLiteral("Whole row:")));
  }

  void abortViewEmptiesTheBoxAlsoWhileAViewLoads() {
    const QString path = Write(QStringLiteral("a.txt"), "house house house");
    QueryRecord& q = Run(QStringLiteral("house"), 1, {Source(path)}, {QStringLiteral("hous")});
    Select(ResultItem(q, 0));
    m_controller->tv1_DblClick();
    QVERIFY(!Shown().isEmpty());
    // The finished view left Abort View disabled, so it is enabled by hand for the first click.
    m_w.cmdAbortView->setEnabled(true);
    m_w.cmdAbortView->click();
    QVERIFY(Shown().isEmpty());
    QVERIFY(!m_w.cmdAbortView->isEnabled());

    // Pressed at the first point the view lets events run: the view ends empty.
    m_pump.onPump = [this] {
      QVERIFY(m_w.cmdAbortView->isEnabled());
      m_w.cmdAbortView->click();
    };
    m_controller->tv1_DblClick();
    m_pump.onPump = nullptr;
    QVERIFY(Shown().isEmpty());
    QVERIFY(!m_controller->viewState().viewing);
    // ... and the same result can be viewed again.
    m_controller->tv1_DblClick();
    QCOMPARE(HighlightedRuns(m_w.rtxtResults), QStringLiteral("house|house|house"));

    // A tick of the abort timer stops the highlighting at its next search.
    Write(QStringLiteral("b.txt"), "house cards");
    QueryRecord& two = Run(QStringLiteral("house cards"), 1, {Source(Path(QStringLiteral("b.txt")))},
                           {QStringLiteral("hous"), QStringLiteral("card")});
    int pumps = 0;
    // The tick comes on the fourth pump. The test expects only the first "house" to be highlighted
    // by then.
    m_pump.onPump = [&] {
      if (++pumps == 4) m_controller->TimerAbort_Timer();
    };
    Select(ResultItem(two, 0));
    m_controller->tv1_DblClick();
    m_pump.onPump = nullptr;
    QCOMPARE(HighlightedRuns(m_w.rtxtResults), QStringLiteral("house|"));
  }

  // Find Next selects hits in text order: "card", "house", "card". The fourth click finds no more,
  // records the end-of-document prompt in the scripted prompt, and the fifth starts again at
  // position 0.
  void findNextStepsThroughTheKeywordsAndWrapsAround() {
    const QString path = Write(QStringLiteral("a.txt"), "card one house two card");
    QueryRecord& q = Run(QStringLiteral("house card"), 1, {Source(path)},
                         {QStringLiteral("hous"), QStringLiteral("card")});
    Select(ResultItem(q, 0));
    m_controller->menuSearchResultView_Click();
    ResultViewerWindow* viewer = m_controller->viewer();
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->objectName(), QStringLiteral("frmViewResult"));
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Result Viewer"));
    QCOMPARE(viewer->cmdNext->toolTip(),
             QStringLiteral("Find the next occurrence of the current search query"));
    QCOMPARE(viewer->rTxtResultViewer->toPlainText(), QStringLiteral("card one house two card"));
    // View opens the viewer unhighlighted; only Find Next colours hits there.
    QCOMPARE(HighlightedRuns(viewer->rTxtResultViewer), QString());  // the viewer starts unhighlighted

    QStringList selected;
    for (int i = 0; i < 3; ++i) {
      viewer->cmdNext->click();
      selected << viewer->rTxtResultViewer->textCursor().selectedText();
    }
    QCOMPARE(selected,
             (QStringList{QStringLiteral("card"), QStringLiteral("house"), QStringLiteral("card")}));
    QVERIFY(m_prompt.asked.isEmpty());
    viewer->cmdNext->click();
    QCOMPARE(m_prompt.asked,
             QStringList{
                 QStringLiteral("Reached the end of the document.\nSearch will resume from the beginning.")});
    viewer->cmdNext->click();
    QCOMPARE(viewer->rTxtResultViewer->textCursor().selectionStart(), 0);
    viewer->cmdResultViewerExit->click();
    QVERIFY(!viewer->isVisible());
  }

  // Moving the shown file puts it in DepositDir, then reloads and rehighlights it in the box. The
  // node's label and the word index's source path both take the new place, and RestoreFiles moves
  // everything back.
  void movingTheShownFileReleasesAndReloadsItAndRestoreBringsItBack() {
    const QString path = Write(QStringLiteral("a.txt"), "a house");
    QueryRecord& q = Run(QStringLiteral("house"), 1, {Source(path)}, {QStringLiteral("hous")});
    Select(ResultItem(q, 0));
    m_controller->tv1_DblClick();
    m_w.menuSearchResultMove->trigger();
    const QString moved = m_state.DepositDir + QStringLiteral("a.txt");
    QVERIFY(QFileInfo::exists(moved));
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(Shown(), QStringLiteral("a house"));
    QCOMPARE(HighlightedRuns(m_w.rtxtResults), QStringLiteral("house"));
    QVERIFY(OutputLog().contains(QStringLiteral("Move Item : Result1. <") + path));
    QCOMPARE(m_w.tv1->currentItem()->text(0),
             QStringLiteral("Result1. <") + moved + QStringLiteral(">-<<file>>-<1, 1>"));
    QVERIFY(m_stores->wordIndex.GetSourceIndex(q.Locations[0].Source) >= 0);
    QCOMPARE(m_stores->wordIndex.GetSourcePath(q.Locations[0].Source), moved);

    // Viewing the moved result shows it from its new place.
    m_controller->tv1_DblClick();
    QCOMPARE(m_controller->viewState().viewedPath, moved);

    m_controller->RestoreFiles();
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(Shown(), QStringLiteral("a house"));
    QCOMPARE(m_stores->wordIndex.GetSourcePath(q.Locations[0].Source), path);
    QVERIFY(OutputLog().contains(QStringLiteral("Restore completed.")));
  }

  void copyWithNoDepositChosenAsksAndTheOptionsDialogKeepsTheChoice() {
    const QString path = Write(QStringLiteral("a.txt"), "a house");
    QueryRecord& q = Run(QStringLiteral("house"), 1, {Source(path)}, {QStringLiteral("hous")});
    // With no deposit chosen, Copy asks for a folder, and the scripted prompt answers with
    // "picked". The choice is written into the options and survives the dialog's Cancel.
    m_state.DepositChosen = false;
    QDir(m_dir->path()).mkpath(QStringLiteral("picked"));
    m_prompt.directories = {Path(QStringLiteral("picked"))};
    Select(ResultItem(q, 0));
    m_w.menuSearchResultCopy->trigger();
    QVERIFY(QFileInfo::exists(Path(QStringLiteral("picked/a.txt"))));
    QCOMPARE(m_stores->options.wordIndex().DirDeposit, Path(QStringLiteral("picked")));
    m_stores->options.cmdCancel_Click();  // the choice outlives the dialog's Cancel
    QCOMPARE(m_state.DepositDir, Path(QStringLiteral("picked/")));
  }

  void printingWrapsTheShownTextAt72Characters() {
    QString words;
    // About ninety lines: more than one page.
    for (int i = 0; i < 800; ++i) words += QStringLiteral("word%1 ").arg(i, 3, 10, QLatin1Char('0'));
    const QString path = Write(QStringLiteral("long.txt"), words.toUtf8());
    QueryRecord& q = Run(QStringLiteral("word"), 1, {Source(path)}, {QStringLiteral("word")});
    Select(ResultItem(q, 0));
    m_controller->tv1_DblClick();
    const QStringList printed = PrintedLines(QStringLiteral("printed.pdf"));
    // Blanks are compared as single blanks: the PDF keeps words, not spacing.
    QStringList expected = ReformatText(words, 72, QStringLiteral("\r\n")).split(QStringLiteral("\r\n"));
    for (QString& line : expected) line = line.simplified();
    expected.removeAll(QString());
    QCOMPARE(printed, expected);

    // "Print View" prints the same; a cancelled dialog prints nothing.
    const QString pdf = Path(QStringLiteral("printed.pdf"));
    QFile::remove(pdf);
    m_w.cmdPrintView->click();
    QVERIFY(QFileInfo::exists(pdf));
    QFile::remove(pdf);
    // A chooser returning false stands for a cancelled dialog, so no PDF appears.
    m_controller->SetPrinterChooser([](QPrinter&) { return false; });
    m_w.menuSearchResultPrint->trigger();
    QVERIFY(!QFileInfo::exists(pdf));
  }

  // The text's own line ends, "\n" and "\r\n" alike, are kept. The empty line vanishes because
  // PrintedLines drops empty lines. The 144-character line wraps into two lines of nine words.
  void printingKeepsTheDocumentsLinesAndWrapsEachAt72() {
    // Eighteen words of eight characters (with their blanks): two lines of nine.
    const QString longLine = QStringLiteral("printed ").repeated(18);
    const QString path = Write(QStringLiteral("lines.txt"), (QStringLiteral("Dear reader,\n"
                                                                            "first line\r\n"
                                                                            "second\n\n") +
                                                             longLine + QStringLiteral("\nlast"))
                                                                .toUtf8());
    QueryRecord& q = Run(QStringLiteral("lines"), 1, {Source(path)}, {QStringLiteral("lines")});
    Select(ResultItem(q, 0));
    m_controller->tv1_DblClick();
    const QStringList printed = PrintedLines(QStringLiteral("lines.pdf"));
    const QString nine = QStringLiteral("printed ").repeated(9).trimmed();
    QCOMPARE(printed, (QStringList{QStringLiteral("Dear reader,"), QStringLiteral("first line"),
                                   QStringLiteral("second"), nine, nine, QStringLiteral("last")}));
  }
};

}  // namespace tavik

int main(int argc, char* argv[]) {
  // Called before the QApplication is created.
  tavik::PrepareWebEngine();
  QApplication app(argc, argv);
  tavik::ResultsControllerTest test;
  // qExec runs every private slot as a test, with init and cleanup around each.
  return QTest::qExec(&test, argc, argv);
}

#include "results_controller_test.moc"
