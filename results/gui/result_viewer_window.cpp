// The Result Viewer's layout and buttons.
#include "results/gui/result_viewer_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "results/gui/wait_cursor.h"

namespace tavik {

namespace {

// Creates an unparented button; it gets its parent once the layout holding it is installed on the
// dialog. The object name lets tests and lookups find the control by the same name as its member.
QPushButton* Button(const QString& caption, const char* name, const QString& tip) {
  auto* b = new QPushButton(caption);
  b->setObjectName(QLatin1String(name));
  b->setToolTip(tip);
  return b;
}

}  // namespace

// Only builds and wires the controls. The buttons call the handlers below, and those run whatever
// commands the controller passes in through SetFindNext and SetPrint.
ResultViewerWindow::ResultViewerWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmViewResult"));
  setWindowTitle(QStringLiteral("Result Viewer"));
  rTxtResultViewer = new QTextEdit;
  rTxtResultViewer->setObjectName(QStringLiteral("rTxtResultViewer"));
  rTxtResultViewer->setAccessibleName(tr("Viewed result"));
  rTxtResultViewer->setReadOnly(true);
  cmdNext = Button(tr("Find Next"), "cmdNext", tr("Find the next occurrence of the current search query"));
  cmdResultViewerPrint = Button(tr("Print"), "cmdResultViewerPrint", tr("Print the displayed content"));
  cmdResultViewerExit = Button(tr("Exit"), "cmdResultViewerExit", tr("Exit this form"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdNext);
  buttons->addStretch();
  buttons->addWidget(cmdResultViewerPrint);
  buttons->addWidget(cmdResultViewerExit);
  auto* layout = new QVBoxLayout(this);
  // Stretch factor 1 gives the text box all the height the button row does not need.
  layout->addWidget(rTxtResultViewer, 1);
  layout->addLayout(buttons);
  resize(820, 600);

  connect(cmdNext, &QPushButton::clicked, this, &ResultViewerWindow::cmdNext_Click);
  connect(cmdResultViewerPrint, &QPushButton::clicked, this, &ResultViewerWindow::cmdResultViewerPrint_Click);
  connect(cmdResultViewerExit, &QPushButton::clicked, this, &ResultViewerWindow::cmdResultViewerExit_Click);
}

// The wait cursor lasts until the handler returns, so it covers the whole search. With no command
// set, the click does nothing.
void ResultViewerWindow::cmdNext_Click() {
  WaitCursor wait;
  if (m_findNext) m_findNext();
}

void ResultViewerWindow::cmdResultViewerPrint_Click() {
  if (m_print) m_print();
}

}  // namespace tavik
