// The "Filters" tab of the options dialog (picOptions2): the extension, size
// and date filters on search results, with the "Set" buttons that open the
// date/time dialog.
#pragma once

#include <QWidget>
#include <functional>

#include "options/options.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tavik {

class FiltersPanel final : public QWidget {
  Q_OBJECT

 public:
  // `pick` runs the date/time dialog (see FilterPage::DatePicker).
  FiltersPanel(Options& options, FilterPage::DatePicker pick, QWidget* parent = nullptr);

  void Sync();

  QGroupBox* fraFilterType = nullptr;
  QCheckBox* chkFilterType = nullptr;
  QListWidget* lstFilterByType = nullptr;
  QListWidget* lstFilterAvailable = nullptr;
  QPushButton* cmdFilterDel = nullptr;
  QPushButton* cmdFilterAdd = nullptr;
  QGroupBox* fraFilterSize = nullptr;
  QCheckBox* chkFilterSize = nullptr;
  QLineEdit* txtFilterMinSize = nullptr;
  QLineEdit* txtFilterMaxSize = nullptr;
  QGroupBox* fraFilterTD = nullptr;
  QCheckBox* chkFilterTD = nullptr;
  QLabel* lblFilterStart = nullptr;
  QLabel* lblFilterEnd = nullptr;
  QPushButton* cmdFilterStart = nullptr;
  QPushButton* cmdFilterEnd = nullptr;

 private:
  void BuildType();
  void BuildSize();
  void BuildDate();
  Options& m_options;
  FilterPage::DatePicker m_pick;
};

}  // namespace tavik
