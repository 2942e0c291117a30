// frmAbout: the product's image, title, version and description, with "OK" and
// "System Info...". The system-information program is looked for in the
// directories of the executable search path, which tests replace.
#pragma once

#include <QDialog>
#include <QStringList>

#include "common/ports.h"

class QLabel;
class QPushButton;

namespace tavik {

class AboutDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(PromptPort& prompt, QWidget* parent = nullptr);

  // Where StartSysInfo looks for a program; the $PATH directories by default.
  void SetProgramDirs(const QStringList& dirs) { m_programDirs = dirs; }

  // Caption, title and version from the application (run by the constructor).
  void Form_Load();
  // Closes the box.
  void cmdOK_Click();
  void cmdSysInfo_Click();
  // Starts the first system-information program found, detached and without a
  // shell; when there is none or it cannot start, shows "System Information Is
  // Unavailable At This Time" once. True when a program was started.
  bool StartSysInfo();

  // Controls, named as their objectName.
  QLabel* picIcon = nullptr;
  QLabel* lblTitle = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblDescription = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdSysInfo = nullptr;

 private:
  QString AppTitle() const;

  PromptPort& m_prompt;
  QStringList m_programDirs;
};

}  // namespace tavik
