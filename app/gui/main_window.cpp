// The main window's life: construction of the frame, the start-up sequence and
// the shutdown, tab switching, the volume and directory choosers, and the
// mirror of the message log's panes.
#include "app/gui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QTabBar>
#include <QTextBlock>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/paths.h"
#include "lan/lan_search.h"
#include "options/gui/options_dialog.h"
#include "options/options.h"
#include "options/schedule_timer.h"
#include "results/gui/results_controller.h"
#include "search/gui/search_controller.h"
#include "thesaurus/gui/thesaurus_dialog.h"
#include "ui/gui/help_menu.h"

namespace tavik {

// Builds the frame: the menus, the tab bar, the three panels, the output log and the two timers,
// then connects the control signals. The core controllers are made later, in Form_Initialize.
MainWindow::MainWindow(Session& session, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_state(session.state()) {
  setObjectName(QStringLiteral("frmTavik"));
  setWindowTitle(QStringLiteral("Tavik"));
  BuildMenus();

  tbsMF = new QTabBar;
  tbsMF->setObjectName(QStringLiteral("tbsMF"));
  tbsMF->setAccessibleName(tr("Main tabs"));
  // Each tab carries a key ("Group1" to "Group3") as its tab data, plus a tool tip. The tab order
  // must match the panel order below, because tabs and panels share one index.
  const struct {
    QString caption, key, tip;
  } tabs[] = {
      {tr("Search"), QStringLiteral("Group1"), tr("Select to submit a search query.")},
      {tr("Results"), QStringLiteral("Group2"), tr("Select to display search query results.")},
      {tr("Index"), QStringLiteral("Group3"), tr("Select to initiate word indexing.")},
  };
  for (const auto& t : tabs) {
    const int i = tbsMF->addTab(t.caption);
    tbsMF->setTabData(i, t.key);
    tbsMF->setTabToolTip(i, t.tip);
  }

  m_panels = new QStackedWidget;
  // The panels are in the same order as the tabs. tbsMF_Click uses a single index for both
  // picOptions and the stacked widget.
  picOptions = {BuildSearchPanel(), BuildResultsPanel(), BuildIndexPanel()};
  for (QWidget* p : picOptions) m_panels->addWidget(p);

  txtOutputLog = new QPlainTextEdit;
  txtOutputLog->setObjectName(QStringLiteral("txtOutputLog"));
  txtOutputLog->setAccessibleName(tr("Output log"));
  txtOutputLog->setReadOnly(true);
  frmOutputLog = new QGroupBox(tr("Output Log"));
  frmOutputLog->setObjectName(QStringLiteral("frmOutputLog"));
  (new QVBoxLayout(frmOutputLog))->addWidget(txtOutputLog);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(tbsMF);
  layout->addWidget(m_panels, 3);
  // With stretch factors of 3 and 1, the panels get three quarters of any spare height and the
  // output log one quarter.
  layout->addWidget(frmOutputLog, 1);
  setCentralWidget(central);
  resize(960, 720);

  TimerAbort = new QTimer(this);
  TimerAbort->setObjectName(QStringLiteral("TimerAbort"));
  // TimerAbort ticks every second and TimerSchedule every five seconds. Neither runs until
  // Form_Initialize starts it.
  TimerAbort->setInterval(1000);
  TimerSchedule = new QTimer(this);
  TimerSchedule->setObjectName(QStringLiteral("TimerSchedule"));
  TimerSchedule->setInterval(5000);

  connect(tbsMF, &QTabBar::currentChanged, this, &MainWindow::tbsMF_Click);
  connect(Drive1, &QComboBox::activated, this, &MainWindow::Drive1_Change);
  // Dir1 only has a selection model once BuildIndexPanel has set its model, so this connection
  // must follow the building of the panels.
  connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { Dir1_Change(m_dirModel->filePath(current)); });
  connect(mnuFileExit, &QAction::triggered, this, &MainWindow::mnuFileExit_Click);
  // The lambda reads checkState instead of the clicked flag, so a partially checked box counts as
  // not ticked.
  connect(chkSearchLAN, &QCheckBox::clicked, this,
          [this] { chkSearchLAN_Click(chkSearchLAN->checkState()); });
  connect(TimerSchedule, &QTimer::timeout, this, &MainWindow::TimerSchedule_Timer);
  m_help = new HelpMenu(m_session.log(), m_session.prompt(), this);
  m_help->Connect(mnuHelpOnline, mnuHelpOnlineFAQ, mnuHelpDownloadThesaurus, mnuHelpContactUs, mnuHelpAbout);

  FillDrives();
  // The tab bar was already on tab 0 before currentChanged was connected. This call therefore
  // disables the other panels explicitly.
  tbsMF_Click(0);
}

MainWindow::~MainWindow() {
  // Detaches the log from this window so later log messages no longer reach widgets that are being
  // destroyed.
  if (MessageLog* log = m_session.messageLog()) log->SetView(nullptr);
}

void MainWindow::cmdCreate_Click() {
  // Does nothing when the session has no index creation.
  if (IndexCreation* creation = m_session.indexCreation()) creation->Create();
}

void MainWindow::cmdAbort_Click() {
  if (IndexCreation* creation = m_session.indexCreation()) creation->Abort();
}

void MainWindow::chkSearchLAN_Click(Qt::CheckState state) {
  m_session.lan().SetSearchLan(state == Qt::Checked);
}

void MainWindow::TimerSchedule_Timer() {
  if (m_scheduleTimer) m_scheduleTimer->Tick();
}

void MainWindow::Form_Initialize() {
  // An exception at any step is logged as a single error line. The remaining steps are skipped and
  // what was already done stays.
  try {
    cmdAbortView->setEnabled(false);
    // TimerAbort starts now. TimerSchedule starts only at the end, once the schedule timer and the
    // stores it relies on exist.
    TimerAbort->start();

    // The thesaurus is offered only when its store is there.
    const bool thesaurus = m_session.ProbeThesaurus();
    chkUseThesaurus->setEnabled(thesaurus);
    mnuHelpDownloadThesaurus->setVisible(!thesaurus);

    m_session.LocateConverter();
    m_session.OpenWordIndex();

    // Start values of the shared state and of the controls that show it.
    m_session.ApplyStartValues();
    chkSearchLAN->setChecked(false);
    chkUseThesaurus->setChecked(false);
    optAllWords->setChecked(true);
    cmdSearchStop->setEnabled(false);
    cmdAbort->setEnabled(false);
    txtMaxResult->setText(QString::number(m_state.MaxResults));
    // Ends in Dir1_Change, which writes SearchDir back in the form WithTrailingSlash gives.
    SetDir1Path(m_state.SearchDir);
    // The Index buttons and the schedule timer are wired only when an index creation exists.
    // Otherwise m_scheduleTimer stays null and each schedule tick does nothing.
    if (IndexCreation* creation = m_session.indexCreation()) {
      creation->SetButtons(this);
      connect(cmdCreate, &QPushButton::clicked, this, &MainWindow::cmdCreate_Click);
      connect(cmdAbort, &QPushButton::clicked, this, &MainWindow::cmdAbort_Click);
      m_scheduleTimer = std::make_unique<ScheduleTimer>(*m_session.options(), m_state, m_session.log(),
                                                        [creation] { creation->Create(); });
    }
    // The options dialog and its menu connection are made only once.
    if (!m_optionsDialog) {
      m_optionsDialog = new OptionsDialog(*m_session.options(), this);
      connect(mnuMainOptions, &QAction::triggered, m_optionsDialog, &OptionsDialog::mnuMainOptions_Click);
    }

    // The tree is emptied and gets a fresh root item, tagged "R" in its user data, before the
    // result controller attaches to it.
    tv1->clear();
    m_rootNode = new QTreeWidgetItem(tv1, {tr("Search Queries")});
    m_rootNode->setData(0, Qt::UserRole, QStringLiteral("R"));
    m_rootNode->setExpanded(true);
    ConnectResultsAndSearch();

    m_session.OpenLogFiles();
    // Once the personal store opens, this callback adds the nodes of every saved query, numbered
    // from 1. It relies on m_results, which ConnectResultsAndSearch has just ensured.
    m_session.OpenPersonal([this] {
      for (int i = 0; i < int(m_session.Queries.size()); ++i)
        m_results->AddQueryNodes(m_session.Queries[i], i + 1);
    });
    m_session.OpenStopWords();
    TimerSchedule->start();
  } catch (...) {
    m_session.log().LogMessage(QStringLiteral("ERROR : During initialization."), kOutputLog);
  }
}

// The controllers are made only on the first call. The restore-files hook and ShowState run on
// every call.
void MainWindow::ConnectResultsAndSearch() {
  if (!m_results) {
    ResultsWidgets w;
    w.tv1 = tv1;
    w.rtxtResults = rtxtResults;
    w.cmdPrintView = cmdPrintView;
    w.cmdAbortView = cmdAbortView;
    w.TimerAbort = TimerAbort;
    w.mnuSearchResult = mnuSearchResult;
    w.menuSearchResultView = menuSearchResultView;
    w.menuSearchResultBrowse = menuSearchResultBrowse;
    w.menuSearchResultDelete = menuSearchResultDelete;
    w.menuSearchResultCopy = menuSearchResultCopy;
    w.menuSearchResultMove = menuSearchResultMove;
    w.menuSearchResultPrint = menuSearchResultPrint;
    m_results = new ResultsController(m_session.MakeResultsServices(m_session.pump()), w, this);
    // The result browser searches where the help window does: the help book.
    m_results->SetBrowserSearchPage([this] {
      const QString contents = m_help ? m_help->HelpContents() : QString();
      return contents.isEmpty() ? QUrl() : QUrl::fromLocalFile(contents);
    });
  }
  // The hook is set again on every call, whether or not the controllers were just made. It is
  // skipped when the session has no options.
  if (Options* options = m_session.options()) options->SetRestoreFiles([this] { m_results->RestoreFiles(); });
  if (!m_search) {
    // The thesaurus dialog takes SetupDir as it stands at this moment.
    m_thesaurusDialog = new ThesaurusDialog(m_session.thesaurus(), m_state.SetupDir, m_session.log(), this);
    SearchTabWidgets w;
    w.txtSearchQuery = txtSearchQuery;
    w.optAllWords = optAllWords;
    w.optAnyWords = optAnyWords;
    w.optIntelligentPhrase = optIntelligentPhrase;
    w.optExactPhrase = optExactPhrase;
    w.txtMaxResult = txtMaxResult;
    w.chkMaxResIgnore = chkMaxResIgnore;
    w.chkUseThesaurus = chkUseThesaurus;
    w.cmdSearch = cmdSearch;
    w.cmdSearchStop = cmdSearchStop;
    // The source filter is fetched through the lambda each time it is needed, so it follows the
    // session's current options, which may be null.
    SearchTabServices services{m_session.MakeSearchServices(m_searchPump), m_session.Queries,
                               m_session.personal(), m_session.thesaurus(),
                               [this]() -> const SourceFilter* { return m_session.options(); }};
    m_search = new SearchController(
        w, std::move(services), *m_thesaurusDialog,
        [this](QueryRecord& query, int index) { m_results->AddSearchedQuery(query, index); }, this);
  }
  m_search->ShowState();
}

void MainWindow::Shutdown() {
  // Both File > Exit and closeEvent call Shutdown, and closeAllWindows itself triggers closeEvent.
  // This flag makes every call after the first return at once.
  if (m_shutDown) return;
  m_shutDown = true;
  // A creation still running ends as after Abort, keeping what is complete,
  // before the stores it writes go away.
  if (IndexCreation* creation = m_session.indexCreation()) creation->EndForShutdown();
  // The timers stop before the session closes its stores, so no tick can reach a store that is
  // closed.
  TimerAbort->stop();
  TimerSchedule->stop();
  m_session.Shutdown();
}

void MainWindow::mnuFileExit_Click() {
  Shutdown();
  // This leads to closeEvent, whose Shutdown call returns early because of the flag.
  QApplication::closeAllWindows();
  QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing the frame ends the program the same way as File > Exit.
  Shutdown();
  event->accept();
  QCoreApplication::quit();
}

void MainWindow::tbsMF_Click(int index) {
  // Only the shown panel stays enabled. The bar is moved only when it is not already on that
  // index, so a call made from currentChanged does not re-select the same tab.
  for (int i = 0; i < int(picOptions.size()); ++i) picOptions[i]->setEnabled(i == index);
  m_panels->setCurrentIndex(index);
  if (tbsMF->currentIndex() != index) tbsMF->setCurrentIndex(index);
}

void MainWindow::FillDrives() {
  Drive1->clear();
  // Each valid mounted volume is listed as "root [label]", with the device used when the volume
  // has no name. For example, "/mnt/usb" with no name on "/dev/sdb1" shows "/mnt/usb [/dev/sdb1]".
  // The root is stored as item data for Drive1_Change.
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid()) continue;
    const QString root = volume.rootPath();
    const QString label = volume.name().isEmpty() ? QString::fromUtf8(volume.device()) : volume.name();
    Drive1->addItem(QStringLiteral("%1 [%2]").arg(root, label), root);
  }
}

void MainWindow::SetDrive1Index(int index) {
  // Setting the index from code does not emit activated, so Drive1_Change is called directly.
  Drive1->setCurrentIndex(index);
  Drive1_Change(index);
}

void MainWindow::Drive1_Change(int index) {
  // A volume that is gone or not ready leaves Dir1 where it was.
  const QString root = Drive1->itemData(index).toString();
  const QStorageInfo volume(root);
  if (root.isEmpty() || !volume.isValid() || !volume.isReady()) return;
  SetDir1Path(root);
}

void MainWindow::SetDir1Path(const QString& path) {
  const QModelIndex index = m_dirModel->index(path);
  // If the path is already current, or the model has no index for it, currentChanged will not
  // fire. Dir1_Change is then called directly so SearchDir still follows the path.
  if (index.isValid() && Dir1->currentIndex() != index) {
    Dir1->setCurrentIndex(index);  // emits currentChanged, which calls Dir1_Change
    Dir1->scrollTo(index);
  } else {
    Dir1_Change(path);
  }
}

void MainWindow::Dir1_Change(const QString& path) {
  // An empty path leaves SearchDir and m_dir1Path unchanged.
  if (path.isEmpty()) return;
  m_dir1Path = path;
  m_state.SearchDir = WithTrailingSlash(path);
}

QPlainTextEdit* MainWindow::LogBoxWidget(int box) const {
  // Box 0 is the search log, 1 the indexing log, and any other number the output log.
  return box == 0 ? txtSQLog : box == 1 ? txtWILog : txtOutputLog;
}

void MainWindow::UpdateBox(int box, const QString& text, int keep, int selStart, int selLength) {
  QPlainTextEdit* pane = LogBoxWidget(box);
  QTextDocument* doc = pane->document();
  // Only the changed tail is rewritten, so long logs stay cheap to extend.
  QTextCursor cursor(doc);
  // characterCount includes the final paragraph separator, so one less is the text length. keep is
  // clamped to it: in a pane holding "abc" (count 4), keep 5 becomes 3.
  const int docLength = doc->characterCount() - 1;
  keep = std::min(keep, docLength);
  cursor.setPosition(keep);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  // Everything after keep is replaced by text from the same position onward. This relies on the
  // first keep characters of text matching what the pane already holds.
  cursor.insertText(text.mid(keep));
  QTextCursor selection(doc);
  // Both ends of the selection are clamped to the new text length, so a selection reaching past
  // the end stops there.
  selection.setPosition(std::min(selStart, doc->characterCount() - 1));
  selection.setPosition(std::min(selStart + selLength, doc->characterCount() - 1), QTextCursor::KeepAnchor);
  pane->setTextCursor(selection);
  pane->ensureCursorVisible();
}

void MainWindow::Repaint() {
  // Everything that changed is drawn now, before the handler goes on. Redrawing
  // every control of the window as well, unchanged ones included, costs as much
  // as indexing a file when it happens every fifteenth message.
  QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
}

void MainWindow::SetIndexButtons(bool createEnabled, bool abortEnabled) {
  cmdCreate->setEnabled(createEnabled);
  cmdAbort->setEnabled(abortEnabled);
}

}  // namespace tavik
