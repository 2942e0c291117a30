// The "Word Index" tab of the options dialog (picOptions0): the deposit
// directory choosers with the restore button, the two extension lists with
// their commands, and the shared word index's connection with its Test button.
// Every command goes to the options core.
#pragma once

#include <QWidget>

#include "options/options.h"

class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;

namespace tavik {

class WordIndexPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit WordIndexPanel(Options& options, QWidget* parent = nullptr);

  // Shows the core's values; quiet (no handler runs).
  void Sync();
  // Lists the mounted volumes again (volumes come and go during a run).
  void FillDrives();

  QGroupBox* fraWordIndex = nullptr;
  QComboBox* DriveDeposit = nullptr;
  QTreeView* DirDeposit = nullptr;
  QFileSystemModel* m_dirModel = nullptr;
  QPushButton* cmdRestore = nullptr;
  QGroupBox* Frame1 = nullptr;
  QListWidget* ListAvailableFT = nullptr;
  QListWidget* ListIndexFT = nullptr;
  QPushButton* cmdAvailableToIndex = nullptr;
  QPushButton* cmdIndexToAvailable = nullptr;
  QLineEdit* txtFT = nullptr;
  QPushButton* cmdAdd = nullptr;
  QPushButton* cmdDelete = nullptr;
  QGroupBox* fraSharedIndex = nullptr;
  QLineEdit* txtWordIndexServer = nullptr;
  QPushButton* cmdTestWordIndex = nullptr;
  QLabel* lblWordIndexStatus = nullptr;
  QLabel* lblWordIndexInUse = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildDeposit();
  void BuildFileTypes();
  void BuildSharedIndex();
  void cmdRestore_Click();
  void cmdTestWordIndex_Click();
  Options& m_options;
};

}  // namespace tavik
