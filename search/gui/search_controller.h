// The Search tab's controller: forwards the tab's widget events to the search
// command (QueryExecution) and shows the command's control state on the widgets.
// The main window makes one, after building the tab, and keeps it for the run.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "search/query_execution.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavik {

class PersonalStore;
class SynonymChooser;
class ThesaurusStore;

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

// What the Search tab reaches beyond its widgets; all of it outlives the
// controller. The main window fills it from the session.
struct SearchTabServices {
  SearchServices search;
  std::vector<QueryRecord>& queries;  // the result tree's query list
  PersonalStore& personal;            // where found queries are saved
  ThesaurusStore& thesaurus;          // opened and closed by the thesaurus box
  // The options' result filter, asked at each search (the options may be made
  // later than the tab); may return null.
  std::function<const SourceFilter*()> sourceFilter;
};

class SearchController final : public QObject {
  Q_OBJECT

 public:
  // `chooser` is the word-sense dialog; `addQueryNodes` adds a new query to the
  // result tree (ResultTree::AddQueryNodes). Chooser and widgets must outlive this.
  SearchController(const SearchTabWidgets& widgets, SearchTabServices services, SynonymChooser& chooser,
                   AddQueryNodesFn addQueryNodes, QObject* parent = nullptr);

  QueryExecution& core() { return m_core; }

  // Shows the shared state on the widgets (query type, maximum, Ignore, thesaurus
  // box, buttons); the window calls it after start-up has set the start values.
  void ShowState();

  // Handlers, named after the controls.
  void cmdSearch_Click();
  void cmdSearchStop_Click() { m_core.Stop(); }
  void chkMaxResIgnore_Click(bool on) { m_core.SetIgnoreMaxResults(on); }
  void chkUseThesaurus_Click(bool on) { m_core.SetUseThesaurus(on); }
  // Takes the typed maximum over; a refused one makes way for the current maximum.
  void txtMaxResult_Validate();

 private:
  void Connect();
  void ShowControls();

  SearchTabWidgets m_w;
  SharedState& m_state;
  std::function<const SourceFilter*()> m_sourceFilter;
  QueryExecution m_core;
};

}  // namespace tavik
