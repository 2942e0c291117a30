// Builds the main window's controls: the tab strip with its three panels, the
// output log, the menus and the result pop-up menu. Names, captions, keys and
// tool tips are the ones the rest of the program and its tests look for.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/gui/main_window.h"

namespace tavik {

namespace {

// Sets the object name and, only when one is given, the accessible name. It returns the widget, so
// creating and naming fit in one expression.
template <typename W>
W* Named(W* widget, const char* name, const QString& accessibleName = {}) {
  widget->setObjectName(QLatin1String(name));
  if (!accessibleName.isEmpty()) widget->setAccessibleName(accessibleName);
  return widget;
}

// Adds a captioned action to the menu and gives it the object name that code and tests look it up
// by.
QAction* NamedAction(QMenu* menu, const QString& caption, const char* name) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(QLatin1String(name));
  return a;
}

// The log panes are read-only but selectable by mouse and keyboard, and wrap at the widget's
// width. MainWindow::UpdateBox writes their text.
QPlainTextEdit* LogPane(const char* name, const QString& accessibleName) {
  auto* pane = Named(new QPlainTextEdit, name, accessibleName);
  pane->setReadOnly(true);
  pane->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  pane->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  return pane;
}

// Puts one widget into a named group box under a vertical layout.
QGroupBox* Frame(const QString& caption, const char* name, QWidget* content) {
  auto* box = Named(new QGroupBox(caption), name);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(content);
  return box;
}

}  // namespace

void MainWindow::BuildMenus() {
  mnuMainFile = Named(menuBar()->addMenu(tr("&File")), "mnuMainFile");
  mnuFileExit = NamedAction(mnuMainFile, tr("&Exit"), "mnuFileExit");

  // Options is a plain action on the menu bar, with no submenu. The options dialog connects to it
  // in Form_Initialize.
  mnuMainOptions = menuBar()->addAction(tr("&Options"));
  mnuMainOptions->setObjectName(QStringLiteral("mnuMainOptions"));

  mnuMainHelp = Named(menuBar()->addMenu(tr("&Help")), "mnuMainHelp");
  mnuHelpOnline = NamedAction(mnuMainHelp, tr("&Tavik Online Help"), "mnuHelpOnline");
  mnuHelpOnlineFAQ = NamedAction(mnuMainHelp, tr("Online FA&Q ..."), "mnuHelpOnlineFAQ");
  // The separators are named too, so they can be found by object name like the actions.
  mnuMainHelp->addSeparator()->setObjectName(QStringLiteral("mnuHelpBar"));
  mnuHelpDownloadThesaurus =
      NamedAction(mnuMainHelp, tr("Download &Thesaurus ..."), "mnuHelpDownloadThesaurus");
  mnuMainHelp->addSeparator()->setObjectName(QStringLiteral("mnuHelpBar2"));
  mnuHelpContactUs = NamedAction(mnuMainHelp, tr("&Contact Us Online ..."), "mnuHelpContactUs");
  mnuMainHelp->addSeparator()->setObjectName(QStringLiteral("mnuHelp3"));
  mnuHelpAbout = NamedAction(mnuMainHelp, tr("&About"), "mnuHelpAbout");

  // The result tree's pop-up menu; not part of the menu bar.
  mnuSearchResult = Named(new QMenu(tr("Search Result"), this), "mnuSearchResult");
  menuSearchResultView = NamedAction(mnuSearchResult, tr("View"), "menuSearchResultView");
  menuSearchResultBrowse = NamedAction(mnuSearchResult, tr("Browse"), "menuSearchResultBrowse");
  menuSearchResultDelete = NamedAction(mnuSearchResult, tr("Delete"), "menuSearchResultDelete");
  mnuSearchResult->addSeparator()->setObjectName(QStringLiteral("mnuHyphen1"));
  menuSearchResultCopy = NamedAction(mnuSearchResult, tr("Copy"), "menuSearchResultCopy");
  menuSearchResultMove = NamedAction(mnuSearchResult, tr("Move"), "menuSearchResultMove");
  mnuSearchResult->addSeparator()->setObjectName(QStringLiteral("mnuHyphen2"));
  menuSearchResultPrint = NamedAction(mnuSearchResult, tr("Print"), "menuSearchResultPrint");
}

QWidget* MainWindow::BuildSearchPanel() {
  // The panels are named picOptions0 to picOptions2, matching their positions in picOptions and in
  // the tab bar.
  auto* panel = Named(new QWidget, "picOptions0");

  txtSearchQuery = Named(new QLineEdit, "txtSearchQuery", tr("Search query"));
  txtSearchQuery->setPlaceholderText(tr("Words to search for"));
  optAllWords = Named(new QRadioButton(tr("All Words")), "optAllWords");
  optAnyWords = Named(new QRadioButton(tr("Any Word")), "optAnyWords");
  optIntelligentPhrase = Named(new QRadioButton(tr("Intelligent Phrase")), "optIntelligentPhrase");
  optExactPhrase = Named(new QRadioButton(tr("Exact Phrase")), "optExactPhrase");
  frmSQuery = Named(new QGroupBox(tr("Search Query")), "frmSQuery");
  auto* queryLayout = new QVBoxLayout(frmSQuery);
  queryLayout->addWidget(txtSearchQuery);
  auto* kinds = new QHBoxLayout;
  // Adding the radio buttons to a layout of frmSQuery gives them that box as their parent. As
  // auto-exclusive siblings they form one group.
  for (QRadioButton* b : {optAllWords, optAnyWords, optIntelligentPhrase, optExactPhrase})
    kinds->addWidget(b);
  kinds->addStretch();
  queryLayout->addLayout(kinds);

  txtMaxResult = Named(new QLineEdit, "txtMaxResult", tr("Maximum number of results"));
  // Only whole numbers from 1 to 1000000 are accepted. Form_Initialize fills the field from
  // MaxResults.
  txtMaxResult->setValidator(new QIntValidator(1, 1000000, txtMaxResult));
  txtMaxResult->setMaximumWidth(90);
  chkMaxResIgnore = Named(new QCheckBox(tr("Ignore")), "chkMaxResIgnore");
  chkMaxResIgnore->setAccessibleDescription(tr("Ignore the maximum number of results"));
  frmMaxResults = Named(new QGroupBox(tr("Max. Results")), "frmMaxResults");
  auto* maxLayout = new QHBoxLayout(frmMaxResults);
  maxLayout->addWidget(txtMaxResult);
  maxLayout->addWidget(chkMaxResIgnore);

  chkUseThesaurus = Named(new QCheckBox(tr("Use Thesaurus")), "chkUseThesaurus");
  cmdSearch = Named(new QPushButton(tr("Search")), "cmdSearch");
  cmdSearch->setDefault(true);
  cmdSearchStop = Named(new QPushButton(tr("Stop")), "cmdSearchStop");
  cmdSearchStop->setAccessibleName(tr("Stop search"));

  auto* controls = new QHBoxLayout;
  controls->addWidget(frmMaxResults);
  controls->addWidget(chkUseThesaurus);
  controls->addStretch();
  controls->addWidget(cmdSearch);
  controls->addWidget(cmdSearchStop);

  // Its caption is the same as the output log's below it; assistive technology
  // hears the two panes apart.
  txtSQLog = LogPane("txtSQLog", tr("Search Log"));
  frmSQLog = Frame(tr("Output Log"), "frmSQLog", txtSQLog);
  frmSQLog->setAccessibleName(tr("Search Log"));

  auto* layout = new QVBoxLayout(panel);
  layout->addWidget(frmSQuery);
  layout->addLayout(controls);
  layout->addWidget(frmSQLog, 1);
  return panel;
}

QWidget* MainWindow::BuildResultsPanel() {
  auto* panel = Named(new QWidget, "picOptions1");

  tv1 = Named(new QTreeWidget, "tv1", tr("Search queries and results"));
  tv1->setHeaderHidden(true);
  // With a custom context menu policy the tree shows no menu of its own; it only emits
  // customContextMenuRequested.
  tv1->setContextMenuPolicy(Qt::CustomContextMenu);
  TabStrip1 = Named(new QTabWidget, "TabStrip1", tr("Search query tabs"));
  TabStrip1->addTab(tv1, tr("Intranet"));
  TabStrip1->setTabToolTip(0, tr("Intranet search queries"));
  // The Intranet tab carries the key "Group1" as its tab data, as the Search tab of the main bar
  // does.
  TabStrip1->tabBar()->setTabData(0, QStringLiteral("Group1"));

  rtxtResults = Named(new QTextEdit, "rtxtResults", tr("Viewed result"));
  rtxtResults->setReadOnly(true);

  auto* split = new QSplitter(Qt::Horizontal);
  split->addWidget(TabStrip1);
  split->addWidget(rtxtResults);
  // With stretch factors of 2 and 3, the query tree gets two fifths of the width and the viewed
  // result three fifths.
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);

  cmdPrintView = Named(new QPushButton(tr("Print View")), "cmdPrintView");
  cmdAbortView = Named(new QPushButton(tr("Abort View")), "cmdAbortView");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdPrintView);
  buttons->addWidget(cmdAbortView);

  auto* layout = new QVBoxLayout(panel);
  layout->addWidget(split, 1);
  layout->addLayout(buttons);
  return panel;
}

QWidget* MainWindow::BuildIndexPanel() {
  auto* panel = Named(new QWidget, "picOptions2");

  Drive1 = Named(new QComboBox, "Drive1", tr("Volume"));
  m_dirModel = new QFileSystemModel(this);
  // Lists directories only, without "." or ".." and without symbolic links. The root path "/"
  // makes the model load from the file system root.
  m_dirModel->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  m_dirModel->setRootPath(QStringLiteral("/"));
  Dir1 = Named(new QTreeView, "Dir1", tr("Directory to index"));
  Dir1->setModel(m_dirModel);
  // Only the name column is shown; size, type and date columns are hidden.
  for (int c = 1; c < m_dirModel->columnCount(); ++c) Dir1->hideColumn(c);
  Dir1->setHeaderHidden(true);
  Dir1->setMinimumWidth(260);

  auto* volumeLabel = new QLabel(tr("&Volume:"));
  // The label's mnemonic moves the focus to the volume list.
  volumeLabel->setBuddy(Drive1);
  auto* chooser = new QVBoxLayout;
  chooser->addWidget(volumeLabel);
  chooser->addWidget(Drive1);
  chooser->addWidget(Dir1, 1);

  txtWILog = LogPane("txtWILog", tr("Indexing log"));
  frmIndexLog = Frame(tr("Indexing Log"), "frmIndexLog", txtWILog);

  auto* top = new QHBoxLayout;
  top->addLayout(chooser);
  top->addWidget(frmIndexLog, 1);

  chkSearchLAN = Named(new QCheckBox(tr("Search LAN")), "chkSearchLAN");
  cmdCreate = Named(new QPushButton(tr("Create")), "cmdCreate");
  cmdAbort = Named(new QPushButton(tr("Abort")), "cmdAbort");
  // Gives this button its own accessible name, apart from Abort View on the Results tab.
  cmdAbort->setAccessibleName(tr("Abort indexing"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(chkSearchLAN);
  buttons->addStretch();
  buttons->addWidget(cmdCreate);
  buttons->addWidget(cmdAbort);

  auto* layout = new QVBoxLayout(panel);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  return panel;
}

}  // namespace tavik
