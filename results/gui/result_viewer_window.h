// frmViewResult, "Result Viewer": a larger view of the shown result where the
// user steps from one keyword to the next, prints, or leaves. What the buttons
// do is decided by the results controller, which sets the two commands.
#pragma once

#include <QDialog>
#include <functional>

class QPushButton;
class QTextEdit;

namespace tavik {

class ResultViewerWindow final : public QDialog {
  Q_OBJECT

 public:
  explicit ResultViewerWindow(QWidget* parent = nullptr);

  void SetFindNext(std::function<void()> findNext) { m_findNext = std::move(findNext); }
  void SetPrint(std::function<void()> print) { m_print = std::move(print); }

  // Handlers, named after the controls.
  void cmdNext_Click();
  void cmdResultViewerPrint_Click();
  void cmdResultViewerExit_Click() { hide(); }

  // Controls, named as their objectName.
  QTextEdit* rTxtResultViewer = nullptr;
  QPushButton* cmdNext = nullptr;
  QPushButton* cmdResultViewerPrint = nullptr;
  QPushButton* cmdResultViewerExit = nullptr;

 private:
  std::function<void()> m_findNext;
  std::function<void()> m_print;
};

}  // namespace tavik
