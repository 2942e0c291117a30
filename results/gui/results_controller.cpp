// The results controller's tree side: construction and wiring, the pop-up menu,
// delete, copy, move and restore. Viewing, highlighting and printing are in
// results_controller_view.cpp.
#include "results/gui/results_controller.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <climits>

#include "browser/gui/browser_window.h"
#include "common/paths.h"
#include "results/gui/result_viewer_window.h"
#include "results/gui/wait_cursor.h"
#include "results/query_text.h"
#include "search/field_text.h"
#include "storage/personal_store.h"
#include "storage/word_index.h"

namespace tavik {

// Members are initialised in declaration order, and each needs the one before it. m_nodes wraps
// tv1, m_tree uses *m_nodes, and m_files takes *m_tree. Reordering the fields in the header would
// hand a later member an unbuilt one.
ResultsController::ResultsController(ResultsServices services, const ResultsWidgets& widgets, QWidget* window)
    : QObject(window),
      m_s(std::move(services)),
      m_w(widgets),
      m_window(window),
      m_nodes(new TreeWidgetNodes(widgets.tv1)),
      m_tree(std::make_unique<ResultTree>(m_s.queries, *m_nodes, m_s.wordIndex, m_s.personal, m_s.log)),
      m_files(std::make_unique<ResultFiles>(*m_tree, m_s.wordIndex, m_s.personal, m_s.state, m_s.log,
                                            m_s.prompt)),
      m_results(widgets.rtxtResults) {
  // The deposit hooks are passed on only when the services provide them, so ResultFiles never
  // receives an empty function.
  if (m_s.depositRoot) m_files->SetDepositRoot(m_s.depositRoot);
  if (m_s.chooseDeposit) m_files->SetChooseDeposit(m_s.chooseDeposit);
  m_choosePrinter = PrintDialogChooser(window);
  // Browse is offered by default; tests and other windows replace this through
  // SetBrowserAvailable.
  m_browserAvailable = [] { return true; };
  m_fetchRecord = [this](const QString& path, const QString& table, qint64 field, qint64 record) {
    // GetFieldText takes an int field number. A negative field or one above INT_MAX gets empty
    // text instead of a truncated number.
    if (field < 0 || field > INT_MAX) return QString();
    return GetFieldText(path, table, int(field), record, m_s.log);
  };
  m_fetchRow = [this](const QString& path, const QString& table, qint64 record) {
    return GetRecordFields(path, table, record, m_s.log);
  };
  m_openBrowser = [this](const QString& path) { OpenInBrowser(path); };

  // The viewer is parented to the main window and stays hidden until View shows it. Find Next and
  // Print work on the viewer's own box, not on the main result box.
  m_viewer = new ResultViewerWindow(window);
  m_viewerBox = std::make_unique<ResultTextBox>(m_viewer->rTxtResultViewer);
  m_viewer->SetFindNext([this] { HighlightNextKeyword(); });
  m_viewer->SetPrint([this] { Print(m_viewerBox->PlainText()); });

  QTreeWidget* tv1 = widgets.tv1;
  // With a custom context menu policy the tree reports the click position in viewport coordinates,
  // and tv1_MouseUp maps it to the screen.
  tv1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tv1, &QTreeWidget::customContextMenuRequested, this, &ResultsController::tv1_MouseUp);
  connect(tv1, &QTreeWidget::itemDoubleClicked, this, [this] { tv1_DblClick(); });
  connect(widgets.menuSearchResultView, &QAction::triggered, this,
          &ResultsController::menuSearchResultView_Click);
  connect(widgets.menuSearchResultBrowse, &QAction::triggered, this,
          &ResultsController::menuSearchResultBrowse_Click);
  connect(widgets.menuSearchResultDelete, &QAction::triggered, this,
          &ResultsController::menuSearchResultDelete_Click);
  connect(widgets.menuSearchResultCopy, &QAction::triggered, this,
          &ResultsController::menuSearchResultCopy_Click);
  connect(widgets.menuSearchResultMove, &QAction::triggered, this,
          &ResultsController::menuSearchResultMove_Click);
  connect(widgets.menuSearchResultPrint, &QAction::triggered, this,
          &ResultsController::menuSearchResultPrint_Click);
  connect(widgets.cmdAbortView, &QPushButton::clicked, this, &ResultsController::cmdAbortView_Click);
  // "Print View" prints what the box shows, as the pop-up's Print does.
  connect(widgets.cmdPrintView, &QPushButton::clicked, this, &ResultsController::menuSearchResultPrint_Click);
  connect(widgets.TimerAbort, &QTimer::timeout, this, &ResultsController::TimerAbort_Timer);
}

ResultsController::~ResultsController() = default;

void ResultsController::AddQueryNodes(QueryRecord& query, int index) { m_tree->AddQueryNodes(query, index); }

void ResultsController::AddSearchedQuery(QueryRecord& query, int index) {
  m_tree->AddSearchedQuery(query, index);
}

NodeRef ResultsController::SelectedNode() const {
  const QTreeWidgetItem* item = m_w.tv1->currentItem();
  // With no current item the root is reported, so callers that act on the root must check
  // currentItem first, as Delete, Copy and Move do.
  if (!item) return {kRootKey, kRootText, QString()};
  return {TreeWidgetNodes::Key(item), item->text(0), item->parent() ? item->parent()->text(0) : QString()};
}

bool ResultsController::BrowseOffered() const {
  const QString text = SelectedNode().text;
  // The test is case-sensitive on the node label, which wraps the path in angle brackets.
  // "<…/old.htm>" matches through ".htm>", but "<…/PAGE.HTM>" does not. Availability is asked only
  // when the label matches.
  return (text.contains(QStringLiteral(".html")) || text.contains(QStringLiteral(".htm>"))) &&
         m_browserAvailable && m_browserAvailable();
}

void ResultsController::tv1_MouseUp(const QPoint& at) {
  // A right click selects the item under the pointer before the menu opens.
  if (QTreeWidgetItem* item = m_w.tv1->itemAt(at)) m_w.tv1->setCurrentItem(item);
  m_w.menuSearchResultBrowse->setVisible(BrowseOffered());
  m_w.mnuSearchResult->popup(m_w.tv1->viewport()->mapToGlobal(at));
}

// Selecting the root with nothing current would pass the root key, and DeleteSelected on the root
// empties the whole tree.
void ResultsController::menuSearchResultDelete_Click() {
  // With nothing selected there is nothing to delete (the root would empty the tree).
  if (!m_w.tv1->currentItem()) return;
  m_tree->DeleteSelected(SelectedNode());
}

// Unlike Move, Copy runs without releasing the shown file.
void ResultsController::menuSearchResultCopy_Click() {
  if (!m_w.tv1->currentItem()) return;
  WaitCursor wait;
  const NodeRef node = SelectedNode();
  m_s.log.LogMessage(QStringLiteral("Copy Item : ") + node.text, kOutputLog);
  m_files->CopyMoveSelected(node, ResultFiles::Mode::Copy);
}

void ResultsController::menuSearchResultMove_Click() {
  if (!m_w.tv1->currentItem()) return;
  WaitCursor wait;
  WithShownFileReleased([this] {
    const NodeRef node = SelectedNode();
    m_s.log.LogMessage(QStringLiteral("Move Item : ") + node.text, kOutputLog);
    m_files->CopyMoveSelected(node, ResultFiles::Mode::Move);
    // The word index reloads its sources after the move so they see the new paths. A failure is
    // only logged; the move itself stands.
    if (!m_s.wordIndex.LoadSources())
      m_s.log.LogMessage(QStringLiteral("ERROR: ") + m_s.wordIndex.LastError().message(), kOutputLog);
  });
}

void ResultsController::RestoreFiles() {
  WaitCursor wait;
  WithShownFileReleased([this] { m_files->RestoreFiles(); });
}

void ResultsController::WithShownFileReleased(const std::function<void()>& command) {
  // The file is copied before Clear, because Clear resets the box's remembered file. If nothing
  // was loaded, the command still runs and nothing is reloaded. If the reload fails, Load leaves
  // the box empty.
  const PreparedFile shown = m_results.LoadedFile();
  if (shown.ok()) m_results.Clear();
  command();
  if (!shown.ok() || !m_results.Load(shown)) return;
  // The reloaded text gets its keywords back.
  if (const QueryRecord* query = ViewedQuery()) HighlightKeywords(m_results, *query, 0);
}

void ResultsController::OpenInBrowser(const QString& path) {
  // m_browser is a QPointer, so a browser window that has been deleted reads as null and a new one
  // is made here.
  if (!m_browser) m_browser = new BrowserWindow(m_s.log, m_window);
  // The search page is asked for on every open, so a change of help book shows at the next open.
  // An empty URL hides the Search button.
  m_browser->SetSearchPage(m_browserSearchPage ? m_browserSearchPage() : QUrl());
  m_browser->SetURL(path);
  m_browser->setWindowTitle(QStringLiteral("View Browser"));
  m_browser->show();
}

}  // namespace tavik
