// The check boxes write straight into the core because the search reads them
// at every call; the texts are written too but count only from Apply.
#include "options/gui/filters_panel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "options/gui/widget_sync.h"

namespace tavik {

namespace {

// An equal text is skipped so the cursor and selection stay put. Signals are blocked so that
// setting the text does not fire textChanged back into the core.
void ShowText(QLineEdit* edit, const QString& text) {
  if (edit->text() == text) return;
  const QSignalBlocker block(edit);
  edit->setText(text);
}

}  // namespace

// The Build steps must run first, since they create the group boxes the layout below places. Sync
// then fills every control from the core.
FiltersPanel::FiltersPanel(Options& options, FilterPage::DatePicker pick, QWidget* parent)
    : QWidget(parent), m_options(options), m_pick(std::move(pick)) {
  setObjectName(QStringLiteral("picOptions2"));
  BuildType();
  BuildSize();
  BuildDate();
  auto* right = new QVBoxLayout;
  right->addWidget(fraFilterSize);
  right->addWidget(fraFilterTD);
  right->addStretch();
  // Both columns get stretch 1 and so share the width equally. The stretch added above keeps the
  // size and date frames at the top of theirs.
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(fraFilterType, 1);
  layout->addLayout(right, 1);
  Sync();
}

void FiltersPanel::BuildType() {
  FilterPage& page = m_options.filters();
  fraFilterType = Named(new QGroupBox, "fraFilterType");
  chkFilterType = Named(new QCheckBox(tr("File Type")), "chkFilterType", tr("Filter by file extension"));
  lstFilterByType = Named(new QListWidget, "lstFilterByType", tr("File extensions to filter by"),
                          tr("File extensions to filter by"));
  lstFilterAvailable = Named(new QListWidget, "lstFilterAvailable", tr("Available file extensions"),
                             tr("Extensions available to the filter"));
  // Extended selection lets several extensions be selected and moved with one click.
  for (QListWidget* list : {lstFilterByType, lstFilterAvailable})
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // "<<<" moves the selected Available items into Filter By, and ">>>" moves them back, through
  // the core's handlers.
  cmdFilterDel = Named(new QPushButton(QStringLiteral("<<<")), "cmdFilterDel",
                       tr("Add file extensions to filter by"), tr("Add file extensions to filter by"));
  cmdFilterAdd =
      Named(new QPushButton(QStringLiteral(">>>")), "cmdFilterAdd",
            tr("Add file extensions to available list"), tr("Add file extensions to available list"));

  auto* byLabel = new QLabel(tr("Filter &By"));
  byLabel->setBuddy(lstFilterByType);
  auto* availableLabel = new QLabel(tr("Availa&ble"));
  availableLabel->setBuddy(lstFilterAvailable);
  auto* moves = new QVBoxLayout;
  moves->addStretch();
  moves->addWidget(cmdFilterDel);
  moves->addWidget(cmdFilterAdd);
  moves->addStretch();
  auto* grid = new QGridLayout(fraFilterType);
  grid->addWidget(chkFilterType, 0, 0, 1, 3);
  grid->addWidget(byLabel, 1, 0);
  grid->addWidget(availableLabel, 1, 2);
  grid->addWidget(lstFilterByType, 2, 0);
  grid->addLayout(moves, 2, 1);
  grid->addWidget(lstFilterAvailable, 2, 2);
  // Focus moves left to right across the grid: the check box, Filter By, the two move buttons,
  // then Available.
  setTabOrder(chkFilterType, lstFilterByType);
  setTabOrder(lstFilterByType, cmdFilterDel);
  setTabOrder(cmdFilterDel, cmdFilterAdd);
  setTabOrder(cmdFilterAdd, lstFilterAvailable);

  connect(chkFilterType, &QCheckBox::toggled, this, [&page](bool on) { page.chkFilterType = on; });
  // Each selection is copied into FilterPage's list state, where its move handlers look for the
  // selected items.
  connect(lstFilterByType, &QListWidget::itemSelectionChanged, this,
          [this, &page] { ReadSelection(lstFilterByType, page.lstFilterByType); });
  connect(lstFilterAvailable, &QListWidget::itemSelectionChanged, this,
          [this, &page] { ReadSelection(lstFilterAvailable, page.lstFilterAvailable); });
  connect(cmdFilterDel, &QPushButton::clicked, this, [this] { m_options.cmdFilterDel_Click(); });
  connect(cmdFilterAdd, &QPushButton::clicked, this, [this] { m_options.cmdFilterAdd_Click(); });
}

void FiltersPanel::BuildSize() {
  FilterPage& page = m_options.filters();
  fraFilterSize = Named(new QGroupBox, "fraFilterSize");
  chkFilterSize = Named(new QCheckBox(tr("File Size")), "chkFilterSize", tr("Filter by file size"));
  txtFilterMinSize = Named(new QLineEdit, "txtFilterMinSize", tr("Minimum file size to filter by"));
  txtFilterMaxSize = Named(new QLineEdit, "txtFilterMaxSize", tr("Maximum file size to filter by"));
  auto* form = new QFormLayout;
  // QFormLayout makes each label the buddy of its line edit, so the & shortcuts focus the fields.
  // KBytes here are thousands of bytes, as ParseKBytes and the filter read them.
  form->addRow(tr("Mi&nimum Size (KBytes)"), txtFilterMinSize);
  form->addRow(tr("Ma&ximum Size (KBytes)"), txtFilterMaxSize);
  auto* layout = new QVBoxLayout(fraFilterSize);
  layout->addWidget(chkFilterSize);
  layout->addLayout(form);

  connect(chkFilterSize, &QCheckBox::toggled, this, [&page](bool on) { page.chkFilterSize = on; });
  // Every keystroke is stored in the page's text, but the filter sees a size only after Apply
  // parses it.
  connect(txtFilterMinSize, &QLineEdit::textChanged, this,
          [&page](const QString& t) { page.txtFilterMinSize = t; });
  connect(txtFilterMaxSize, &QLineEdit::textChanged, this,
          [&page](const QString& t) { page.txtFilterMaxSize = t; });
}

void FiltersPanel::BuildDate() {
  FilterPage& page = m_options.filters();
  fraFilterTD = Named(new QGroupBox, "fraFilterTD");
  chkFilterTD = Named(new QCheckBox(tr("Date/Time Created/Modified")), "chkFilterTD",
                      tr("Filer by file creation/modification date and time"));
  // The dates are shown in plain labels. Only the Set buttons change them: these open the
  // date/time dialog through m_pick and write both the label and the applied value in the core.
  lblFilterStart = Named(new QLabel, "lblFilterStart");
  lblFilterEnd = Named(new QLabel, "lblFilterEnd");
  cmdFilterStart = Named(new QPushButton(tr("Set")), "cmdFilterStart",
                         tr("Set file creation/modification start date to filter by"), tr("Set start date"));
  cmdFilterEnd = Named(new QPushButton(tr("Set")), "cmdFilterEnd",
                       tr("Set file creation/modification end date to filter by"), tr("Set end date"));
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("Start:")), 0, 0);
  grid->addWidget(lblFilterStart, 0, 1);
  grid->addWidget(cmdFilterStart, 0, 2);
  grid->addWidget(new QLabel(tr("End:")), 1, 0);
  grid->addWidget(lblFilterEnd, 1, 1);
  grid->addWidget(cmdFilterEnd, 1, 2);
  // Column 1 takes the extra width, so the date labels grow while the Set buttons keep their size.
  grid->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(fraFilterTD);
  layout->addWidget(chkFilterTD);
  layout->addLayout(grid);

  connect(chkFilterTD, &QCheckBox::toggled, this, [&page](bool on) { page.chkFilterTD = on; });
  connect(cmdFilterStart, &QPushButton::clicked, this, [this] { m_options.cmdFilterStart_Click(m_pick); });
  connect(cmdFilterEnd, &QPushButton::clicked, this, [this] { m_options.cmdFilterEnd_Click(m_pick); });
}

// Runs at construction and from OptionsDialog::Sync, copying the core's current values into every
// control.
void FiltersPanel::Sync() {
  const FilterPage& page = m_options.filters();
  ShowChecked(chkFilterType, page.chkFilterType);
  ShowList(lstFilterByType, page.lstFilterByType);
  ShowList(lstFilterAvailable, page.lstFilterAvailable);
  ShowChecked(chkFilterSize, page.chkFilterSize);
  ShowText(txtFilterMinSize, page.txtFilterMinSize);
  ShowText(txtFilterMaxSize, page.txtFilterMaxSize);
  ShowChecked(chkFilterTD, page.chkFilterTD);
  // The labels need no signal blocking, since a QLabel emits nothing when its text is set.
  lblFilterStart->setText(page.lblFilterStart);
  lblFilterEnd->setText(page.lblFilterEnd);
}

}  // namespace tavik
