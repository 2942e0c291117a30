// Enter in the extension box adds the extension instead of pressing the
// dialog's default button, which would apply and close the dialog.
#include "options/gui/word_index_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

#include "options/gui/widget_sync.h"
#include "options/volumes.h"

namespace tavik {

// Builds the three group boxes, puts the deposit and file-type frames side by side with equal
// stretch above the shared index frame, then fills and shows the core's values.
WordIndexPanel::WordIndexPanel(Options& options, QWidget* parent) : QWidget(parent), m_options(options) {
  setObjectName(QStringLiteral("picOptions0"));
  BuildDeposit();
  BuildFileTypes();
  BuildSharedIndex();
  auto* frames = new QHBoxLayout;
  frames->addWidget(fraWordIndex, 1);
  frames->addWidget(Frame1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(frames, 1);
  layout->addWidget(fraSharedIndex);
  // Links the end of the file-type tab chain (cmdDelete, set in BuildFileTypes) to the shared
  // index row, so Tab leaves the lists and reaches the server box.
  setTabOrder(cmdDelete, txtWordIndexServer);
  setTabOrder(txtWordIndexServer, cmdTestWordIndex);
  // FillDrives must run before Sync: Sync picks the drive by finding page.DriveDeposit among the
  // combo's item data, and while the combo is empty findData gives -1 and nothing is selected.
  FillDrives();
  Sync();
}

void WordIndexPanel::BuildDeposit() {
  fraWordIndex = Named(new QGroupBox(tr("Deposit Directory")), "fraWordIndex");
  DriveDeposit =
      Named(new QComboBox, "DriveDeposit", tr("Drive location of deposit directory"), tr("Deposit volume"));
  // Directories only, without . and .. and without symbolic links; rooted at "/" so that Sync can
  // turn any absolute deposit path from the core into an index.
  m_dirModel = new QFileSystemModel(this);
  m_dirModel->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  m_dirModel->setRootPath(QStringLiteral("/"));
  DirDeposit = Named(new QTreeView, "DirDeposit", tr("Deposit directory path"), tr("Deposit directory"));
  DirDeposit->setModel(m_dirModel);
  // Of the file system model's columns only column 0, the name, stays visible.
  for (int c = 1; c < m_dirModel->columnCount(); ++c) DirDeposit->hideColumn(c);
  DirDeposit->setHeaderHidden(true);
  cmdRestore = Named(new QPushButton(tr("Restore")), "cmdRestore",
                     tr("Restore the content of the current deposit directory"));

  auto* layout = new QVBoxLayout(fraWordIndex);
  layout->addWidget(DriveDeposit);
  layout->addWidget(DirDeposit, 1);
  layout->addWidget(cmdRestore, 0, Qt::AlignLeft);

  // activated is emitted for the user's choice, not for setCurrentIndex, so Sync's own moves send
  // nothing; the core gets the item's data, the volume root stored by FillDrives, not the caption.
  connect(DriveDeposit, &QComboBox::activated, this,
          [this](int i) { m_options.DriveDeposit_Change(DriveDeposit->itemData(i).toString()); });
  // Sync blocks this selection model while it moves the current index, so only the user's moves
  // reach the core, as the full path of the chosen directory.
  connect(DirDeposit->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { m_options.DirDeposit_Change(m_dirModel->filePath(current)); });
  connect(cmdRestore, &QPushButton::clicked, this, &WordIndexPanel::cmdRestore_Click);
}

void WordIndexPanel::BuildFileTypes() {
  Frame1 = Named(new QGroupBox(tr("Datasource File Types")), "Frame1");
  // Item views take no name from a buddy label: each list names itself.
  ListAvailableFT = Named(new QListWidget, "ListAvailableFT", tr("Available datasource file extensions"),
                          tr("Available file extensions"));
  ListIndexFT = Named(new QListWidget, "ListIndexFT", tr("File extensions used for Word indexing"),
                      tr("File extensions to index"));
  // Extended selection lets several extensions be picked, and the move and delete commands act on
  // all selected rows at once.
  for (QListWidget* list : {ListAvailableFT, ListIndexFT})
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  cmdAvailableToIndex = Named(new QPushButton(QStringLiteral(">>>")), "cmdAvailableToIndex",
                              tr("Add extensions for word indexing"), tr("Add extensions for word indexing"));
  cmdIndexToAvailable =
      Named(new QPushButton(QStringLiteral("<<<")), "cmdIndexToAvailable",
            tr("Delete file extensions for word indexing"), tr("Delete file extensions for word indexing"));
  txtFT = Named(new QLineEdit, "txtFT", {}, tr("New file extension"));
  // The panel watches txtFT's key presses; see eventFilter for Enter.
  txtFT->installEventFilter(this);
  txtFT->setMinimumWidth(120);
  cmdAdd = Named(new QPushButton(tr("Add")), "cmdAdd", tr("Add a new file extension"));
  cmdDelete = Named(new QPushButton(tr("Delete")), "cmdDelete");

  auto* availableLabel = new QLabel(tr("A&vailable"));
  availableLabel->setBuddy(ListAvailableFT);
  auto* indexLabel = new QLabel(tr("&To Index"));
  indexLabel->setBuddy(ListIndexFT);
  auto* moves = new QVBoxLayout;
  moves->addStretch();
  moves->addWidget(cmdAvailableToIndex);
  moves->addWidget(cmdIndexToAvailable);
  moves->addStretch();
  auto* grid = new QGridLayout(Frame1);
  grid->addWidget(availableLabel, 0, 0);
  grid->addWidget(indexLabel, 0, 2);
  grid->addWidget(ListAvailableFT, 1, 0);
  grid->addLayout(moves, 1, 1);
  grid->addWidget(ListIndexFT, 1, 2);
  auto* entry = new QHBoxLayout;
  entry->addWidget(txtFT, 1);
  entry->addWidget(cmdAdd);
  entry->addWidget(cmdDelete);
  grid->addLayout(entry, 2, 0, 1, 3);

  setTabOrder(ListAvailableFT, cmdAvailableToIndex);
  setTabOrder(cmdAvailableToIndex, cmdIndexToAvailable);
  setTabOrder(cmdIndexToAvailable, ListIndexFT);
  setTabOrder(ListIndexFT, txtFT);
  setTabOrder(txtFT, cmdAdd);
  setTabOrder(cmdAdd, cmdDelete);

  // Every selection change hands the widget and the page's matching ListBoxState to ReadSelection,
  // so the core's selection flags follow the screen before a move or delete command reads them.
  connect(ListAvailableFT, &QListWidget::itemSelectionChanged, this,
          [this] { ReadSelection(ListAvailableFT, m_options.wordIndex().ListAvailableFT); });
  connect(ListIndexFT, &QListWidget::itemSelectionChanged, this,
          [this] { ReadSelection(ListIndexFT, m_options.wordIndex().ListIndexFT); });
  // textChanged also fires for setText, which is why Sync blocks txtFT's signals while writing it.
  connect(txtFT, &QLineEdit::textChanged, this,
          [this](const QString& t) { m_options.wordIndex().txtFT = t; });
  // Each button only calls the core; what the lists show changes when Sync runs again.
  connect(cmdAdd, &QPushButton::clicked, this, [this] { m_options.cmdAdd_Click(); });
  connect(cmdDelete, &QPushButton::clicked, this, [this] { m_options.cmdDelete_Click(); });
  connect(cmdAvailableToIndex, &QPushButton::clicked, this,
          [this] { m_options.cmdAvailableToIndex_Click(); });
  connect(cmdIndexToAvailable, &QPushButton::clicked, this,
          [this] { m_options.cmdIndexToAvailable_Click(); });
}

void WordIndexPanel::BuildSharedIndex() {
  fraSharedIndex = Named(new QGroupBox(tr("Shared Word Index")), "fraSharedIndex");
  txtWordIndexServer = Named(new QLineEdit, "txtWordIndexServer",
                             tr("A PostgreSQL server: postgresql://HOST/DB, host=HOST dbname=DB user=ROLE, "
                                "or service=NAME"),
                             tr("Shared word index server"));
  txtWordIndexServer->setPlaceholderText(tr("empty: this computer's own index"));
  cmdTestWordIndex =
      Named(new QPushButton(tr("T&est")), "cmdTestWordIndex", tr("Try to connect to this word index"));
  auto* serverLabel = new QLabel(tr("&Server:"));
  serverLabel->setBuddy(txtWordIndexServer);
  auto* note = new QLabel(
      tr("Empty means this computer's own encrypted index. A change takes effect at the next start; "
         "TAVIK_INDEX in the environment (and tavik-cli's --index) wins over it. Passwords belong in "
         "~/.pgpass, never here."));
  note->setWordWrap(true);
  // The status text comes from the core (a tester's sentence or the store's refusal), so it is
  // shown as plain text and can be selected for copying.
  lblWordIndexStatus = Named(new QLabel, "lblWordIndexStatus");
  lblWordIndexStatus->setWordWrap(true);
  lblWordIndexStatus->setTextFormat(Qt::PlainText);
  lblWordIndexStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblWordIndexInUse = Named(new QLabel, "lblWordIndexInUse");
  lblWordIndexInUse->setTextFormat(Qt::PlainText);
  lblWordIndexInUse->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* grid = new QGridLayout(fraSharedIndex);
  grid->addWidget(serverLabel, 0, 0);
  grid->addWidget(txtWordIndexServer, 0, 1);
  grid->addWidget(cmdTestWordIndex, 0, 2);
  grid->addWidget(note, 1, 0, 1, 3);
  grid->addWidget(lblWordIndexStatus, 2, 0, 1, 3);
  grid->addWidget(lblWordIndexInUse, 3, 0, 1, 3);
  grid->setColumnStretch(1, 1);

  // As with txtFT: typing writes the page's value at once; Sync writes back only under a signal
  // blocker.
  connect(txtWordIndexServer, &QLineEdit::textChanged, this,
          [this](const QString& t) { m_options.wordIndex().txtWordIndexServer = t; });
  connect(cmdTestWordIndex, &QPushButton::clicked, this, &WordIndexPanel::cmdTestWordIndex_Click);
}

// Return and Enter (main keyboard and keypad) in txtFT run the same core command as the Add button
// and are consumed by returning true; every other event, and every other watched object, goes on
// to the base filter.
bool WordIndexPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtFT && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      m_options.cmdAdd_Click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Signals are blocked while the list is rebuilt, so clearing and adding items does not report a
// drive change; each item shows the volume's caption and carries its root as data.
void WordIndexPanel::FillDrives() {
  const QSignalBlocker block(DriveDeposit);
  DriveDeposit->clear();
  for (const Volume& v : MountedVolumes()) DriveDeposit->addItem(v.Caption(), v.root);
}

// Writes the page into the widgets, every write under a signal blocker so that none of the
// handlers above writes it back into the core.
void WordIndexPanel::Sync() {
  const WordIndexPage& page = m_options.wordIndex();
  ShowList(ListAvailableFT, page.ListAvailableFT);
  ShowList(ListIndexFT, page.ListIndexFT);
  // The text boxes are written only when they differ, so a Sync while the user types leaves the
  // box's own text handling alone.
  if (txtFT->text() != page.txtFT) {
    const QSignalBlocker block(txtFT);
    txtFT->setText(page.txtFT);
  }
  {
    const QSignalBlocker block(DriveDeposit);
    // A drive not in the list (findData gives -1) leaves the combo where it is.
    const int drive = DriveDeposit->findData(page.DriveDeposit);
    if (drive >= 0) DriveDeposit->setCurrentIndex(drive);
  }
  // Skipped when the page has no directory or the tree already shows it; when the model cannot
  // resolve the path, index() is invalid and the tree stays. Example: page "/tmp" while "/home" is
  // current gives a valid index, which becomes current and is scrolled into view.
  if (!page.DirDeposit.isEmpty() && m_dirModel->filePath(DirDeposit->currentIndex()) != page.DirDeposit) {
    const QModelIndex dir = m_dirModel->index(page.DirDeposit);
    if (dir.isValid()) {
      const QSignalBlocker block(DirDeposit->selectionModel());
      DirDeposit->setCurrentIndex(dir);
      DirDeposit->scrollTo(dir);
    }
  }
  // The button and both labels are written on every Sync, without comparison.
  cmdRestore->setEnabled(page.cmdRestoreEnabled);
  if (txtWordIndexServer->text() != page.txtWordIndexServer) {
    const QSignalBlocker block(txtWordIndexServer);
    txtWordIndexServer->setText(page.txtWordIndexServer);
  }
  lblWordIndexStatus->setText(page.lblWordIndexStatus);
  lblWordIndexInUse->setText(page.lblWordIndexInUse);
}

// The wait cursor covers the core's restore, which runs the main window's restore callback, and is
// taken back once the call returns.
void WordIndexPanel::cmdRestore_Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_options.cmdRestore_Click();
  QApplication::restoreOverrideCursor();
}

// A server that does not answer keeps the dialog waiting up to the connection's
// time limit.
void WordIndexPanel::cmdTestWordIndex_Click() {
  // The test runs on this thread inside the call, so the wait cursor stays until the core has its
  // answer.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_options.cmdTestWordIndex_Click();
  QApplication::restoreOverrideCursor();
}

}  // namespace tavik
