// The Search tab's controller: forwards the tab's widget events to the search
// command (QueryExecution) and shows the command's control state on the widgets.
// The main window makes one, after building the tab, and keeps it for the run.
#pragma once

#include <QObject>

#include "app/qt_event_pump.h"
#include "search/query_execution.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavik {

class Session;
class SynonymChooser;

// The widgets of the Search tab the controller drives (none may be null).
struct SearchTabWidgets {
  QLineEdit* txtSearchQuery = nullptr;
  QRadioButton* optAllWords = nullptr;
  QRadioButton* optAnyWords = nullptr;
  QRadioButton* optIntelligentPhrase = nullptr;
  QRadioButton* optExactPhrase = nullptr;
  QLineEdit* txtMaxResult = nullptr;
  QCheckBox* chkMaxResIgnore = nullptr;
  QCheckBox* chkUseThesaurus = nullptr;
  QPushButton* cmdSearch = nullptr;
  QPushButton* cmdSearchStop = nullptr;
};

class SearchController final : public QObject {
  Q_OBJECT

 public:
  // `session` supplies the shared state, the log (search pane), the prompt, the
  // stores, the conversion service, the options' result filter (read at each
  // search, so the options may be made later) and the query list. `chooser` is
  // the word-sense dialog; `addQueryNodes` adds a new query to the result tree
  // (ResultTree::AddQueryNodes). Session, chooser and widgets must outlive this.
  SearchController(const SearchTabWidgets& widgets, Session& session, SynonymChooser& chooser,
                   AddQueryNodesFn addQueryNodes, QObject* parent = nullptr);

  QueryExecution& core() { return m_core; }

  // Shows the shared state on the widgets (query type, maximum, Ignore, thesaurus
  // box, buttons); the window calls it after start-up has set the start values.
  void ShowState();

 private:
  void Connect();
  void Search();
  void ShowControls();

  SearchTabWidgets m_w;
  Session& m_session;
  QtEventPump m_pump;
  QueryExecution m_core;
};

}  // namespace tavik
