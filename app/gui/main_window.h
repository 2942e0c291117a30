// frmTavik, the main window: three tabs (Search, Results, Index) over the
// output log, the menus and the result pop-up menu. It mirrors the message
// log's panes and turns control events into changes of the shared state; the
// work behind the controls lives in the core.
#pragma once

#include <QMainWindow>
#include <array>
#include <memory>

#include "app/message_log.h"
#include "app/qt_event_pump.h"
#include "app/session.h"
#include "indexer/index_creation.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QTextEdit;
class QTimer;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavik {

class HelpMenu;
class ResultsController;
class SearchController;
class ThesaurusDialog;
class ScheduleTimer;
class OptionsDialog;

class MainWindow final : public QMainWindow, public LogView, public IndexButtons {
  Q_OBJECT

 public:
  explicit MainWindow(Session& session, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The start-up sequence; runs once, before the window is shown.
  void Form_Initialize();
  // Closes stores and files; runs once (File > Exit or closing the window).
  void Shutdown();

  // LogView
  void UpdateBox(int box, const QString& text, int keep, int selStart, int selLength) override;
  void Repaint() override;
  // IndexButtons
  void SetIndexButtons(bool createEnabled, bool abortEnabled) override;

  // Shows the panel of tab `index` (0-based) and moves the others out of use.
  void tbsMF_Click(int index);
  // The Index tab's controls and the schedule timer, forwarded to the core.
  void cmdCreate_Click();
  void cmdAbort_Click();
  // Only a ticked box searches the LAN; a greyed one does not.
  void chkSearchLAN_Click(Qt::CheckState state);
  void TimerSchedule_Timer();
  // Points Dir1 at `path`; Dir1_Change then sets SearchDir.
  void SetDir1Path(const QString& path);
  QString Dir1Path() const { return m_dir1Path; }
  // Chooses the volume at `index` in Drive1.
  void SetDrive1Index(int index);

  QTreeWidgetItem* RootNode() const { return m_rootNode; }
  OptionsDialog* optionsDialog() const { return m_optionsDialog; }
  ResultsController* results() const { return m_results; }
  SearchController* search() const { return m_search; }
  QMenu* SearchResultMenu() const { return mnuSearchResult; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  // Makes the result tree's and the search tab's controllers (once) and
  // connects the search to the tree.
  void ConnectResultsAndSearch();
  QWidget* BuildSearchPanel();
  QWidget* BuildResultsPanel();
  QWidget* BuildIndexPanel();
  void FillDrives();
  void Drive1_Change(int index);
  void Dir1_Change(const QString& path);
  void mnuFileExit_Click();
  QPlainTextEdit* LogBoxWidget(int box) const;

  Session& m_session;
  SharedState& m_state;
  OptionsDialog* m_optionsDialog = nullptr;
  HelpMenu* m_help = nullptr;
  ResultsController* m_results = nullptr;
  ThesaurusDialog* m_thesaurusDialog = nullptr;
  SearchController* m_search = nullptr;
  QtEventPump m_searchPump;  // the Search tab lets events run at every poll
  std::unique_ptr<ScheduleTimer> m_scheduleTimer;
  bool m_shutDown = false;
  QString m_dir1Path;

 public:
  // Controls, named as their objectName.
  QTabBar* tbsMF = nullptr;
  QStackedWidget* m_panels = nullptr;
  std::array<QWidget*, 3> picOptions{};
  QGroupBox* frmSQuery = nullptr;
  QLineEdit* txtSearchQuery = nullptr;
  QRadioButton* optAllWords = nullptr;
  QRadioButton* optAnyWords = nullptr;
  QRadioButton* optIntelligentPhrase = nullptr;
  QRadioButton* optExactPhrase = nullptr;
  QGroupBox* frmMaxResults = nullptr;
  QLineEdit* txtMaxResult = nullptr;
  QCheckBox* chkMaxResIgnore = nullptr;
  QCheckBox* chkUseThesaurus = nullptr;
  QPushButton* cmdSearch = nullptr;
  QPushButton* cmdSearchStop = nullptr;
  QGroupBox* frmSQLog = nullptr;
  QPlainTextEdit* txtSQLog = nullptr;
  QTabWidget* TabStrip1 = nullptr;
  QTreeWidget* tv1 = nullptr;
  QTextEdit* rtxtResults = nullptr;
  QPushButton* cmdPrintView = nullptr;
  QPushButton* cmdAbortView = nullptr;
  QGroupBox* frmIndexLog = nullptr;
  QPlainTextEdit* txtWILog = nullptr;
  QComboBox* Drive1 = nullptr;
  QTreeView* Dir1 = nullptr;
  QFileSystemModel* m_dirModel = nullptr;
  QCheckBox* chkSearchLAN = nullptr;
  QPushButton* cmdCreate = nullptr;
  QPushButton* cmdAbort = nullptr;
  QGroupBox* frmOutputLog = nullptr;
  QPlainTextEdit* txtOutputLog = nullptr;
  QTimer* TimerAbort = nullptr;
  QTimer* TimerSchedule = nullptr;
  QMenu* mnuMainFile = nullptr;
  QAction* mnuFileExit = nullptr;
  QAction* mnuMainOptions = nullptr;
  QMenu* mnuMainHelp = nullptr;
  QAction* mnuHelpOnline = nullptr;
  QAction* mnuHelpOnlineFAQ = nullptr;
  QAction* mnuHelpDownloadThesaurus = nullptr;
  QAction* mnuHelpContactUs = nullptr;
  QAction* mnuHelpAbout = nullptr;
  QMenu* mnuSearchResult = nullptr;
  QAction* menuSearchResultView = nullptr;
  QAction* menuSearchResultBrowse = nullptr;
  QAction* menuSearchResultDelete = nullptr;
  QAction* menuSearchResultCopy = nullptr;
  QAction* menuSearchResultMove = nullptr;
  QAction* menuSearchResultPrint = nullptr;

 private:
  QTreeWidgetItem* m_rootNode = nullptr;
};

}  // namespace tavik
