// The Results tab's behaviour: binds the main window's tree, result box, view
// buttons, abort timer and "Search Result" pop-up menu to the results core, and
// owns the Result Viewer and (made on first use) the result browser. The main
// window builds the widgets; the search adds queries through AddSearchedQuery and
// the options dialog's Restore calls RestoreFiles.
//
// Viewing state (see ViewState): one view at a time; "Abort View" and every tick
// of TimerAbort stop the keyword highlighting at its next search; "Abort View"
// also ends a view that is still loading, leaving the box empty.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>

#include "browser/gui/browser_window.h"
#include "common/ports.h"
#include "results/gui/result_text_box.h"
#include "results/gui/text_printing.h"
#include "results/gui/tree_widget_nodes.h"
#include "results/result_files.h"
#include "results/result_tree.h"
#include "results/result_view.h"
#include "results/results_services.h"

class QAction;
class QMenu;
class QPushButton;
class QTextEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tavik {

class ResultViewerWindow;

// The main window's controls this controller drives.
struct ResultsWidgets {
  QTreeWidget* tv1 = nullptr;
  QTextEdit* rtxtResults = nullptr;
  QPushButton* cmdPrintView = nullptr;
  QPushButton* cmdAbortView = nullptr;
  QTimer* TimerAbort = nullptr;
  QMenu* mnuSearchResult = nullptr;
  QAction* menuSearchResultView = nullptr;
  QAction* menuSearchResultBrowse = nullptr;
  QAction* menuSearchResultDelete = nullptr;
  QAction* menuSearchResultCopy = nullptr;
  QAction* menuSearchResultMove = nullptr;
  QAction* menuSearchResultPrint = nullptr;
};

class ResultsController final : public QObject {
  Q_OBJECT

 public:
  // `window` parents the Result Viewer, the browser and the print dialog.
  ResultsController(ResultsServices services, const ResultsWidgets& widgets, QWidget* window);
  ~ResultsController() override;

  // Hooks for the rest of the program.
  // Adds a query and its results to the tree; fills NodeKey and the labels.
  void AddQueryNodes(QueryRecord& query, int index);
  // The same for a query the search has just run: an earlier run of it makes way.
  void AddSearchedQuery(QueryRecord& query, int index);
  // The options dialog's Restore: lets go of the shown file, moves the
  // deposited files back, shows the file again.
  void RestoreFiles();

  // Handlers, named after the controls and menu items.
  void tv1_MouseUp(const QPoint& at);
  void tv1_DblClick();
  void menuSearchResultView_Click();
  void menuSearchResultBrowse_Click();
  void menuSearchResultDelete_Click();
  void menuSearchResultCopy_Click();
  void menuSearchResultMove_Click();
  void menuSearchResultPrint_Click();
  void cmdAbortView_Click();
  void TimerAbort_Timer() { m_view.abortView = true; }
  // Find Next in the Result Viewer.
  void HighlightNextKeyword();

  // The selected node as the core sees it; the root when nothing is selected
  // (Delete, Copy and Move then do nothing).
  NodeRef SelectedNode() const;
  // True when the pop-up menu offers Browse for the selected node.
  bool BrowseOffered() const;

  ResultTree& tree() { return *m_tree; }
  ResultFiles& files() { return *m_files; }
  const ViewState& viewState() const { return m_view; }
  ResultViewerWindow* viewer() const { return m_viewer; }
  BrowserWindow* browser() const { return m_browser; }

  // Seams for tests and for other windows.
  void SetPrinterChooser(PrinterChooser chooser) { m_choosePrinter = std::move(chooser); }
  // Opens a shown HTML file in the browser; the default makes the browser window.
  void SetBrowserOpener(std::function<void(const QString& path)> open) { m_openBrowser = std::move(open); }
  // Whether the browser can show a page at all (the Browse item's condition).
  void SetBrowserAvailable(std::function<bool()> available) { m_browserAvailable = std::move(available); }
  void SetRecordFetch(RecordFetch fetch) { m_fetchRecord = std::move(fetch); }
  void SetRowFetch(RowFetch fetch) { m_fetchRow = std::move(fetch); }
  // The page the result browser's "Search" button goes to (the help book's);
  // an empty URL hides the button.
  void SetBrowserSearchPage(std::function<QUrl()> page) { m_browserSearchPage = std::move(page); }
  // Shows a path in the result browser, made on first use.
  void OpenInBrowser(const QString& path);

 private:
  // The viewing steps behind a double-click; true when the result is on show.
  void ViewSelected();
  void ShowResult(const NodeRef& node);
  // Lets events run; false when the view was aborted meanwhile.
  bool Yield();
  void HighlightKeywords(ResultTextBox& box, const QueryRecord& query, qsizetype start);
  // The query on show, or null when it left the list.
  const QueryRecord* ViewedQuery() const;
  // Runs a command that may move the shown file: the box lets go of its file
  // first and shows it again afterwards.
  void WithShownFileReleased(const std::function<void()>& command);
  void Print(const QString& text);
  ResultsServices m_s;
  ResultsWidgets m_w;
  QWidget* m_window;
  TreeWidgetNodes* m_nodes;
  std::unique_ptr<ResultTree> m_tree;
  std::unique_ptr<ResultFiles> m_files;
  ResultTextBox m_results;
  ViewState m_view;
  bool m_viewCancelled = false;  // "Abort View" while the view still loads
  ResultViewerWindow* m_viewer = nullptr;
  std::unique_ptr<ResultTextBox> m_viewerBox;
  QPointer<BrowserWindow> m_browser;
  PrinterChooser m_choosePrinter;
  std::function<void(const QString&)> m_openBrowser;
  std::function<bool()> m_browserAvailable;
  RecordFetch m_fetchRecord;
  RowFetch m_fetchRow;
  std::function<QUrl()> m_browserSearchPage;
};

}  // namespace tavik
