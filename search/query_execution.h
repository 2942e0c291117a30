// The search command of the Search tab without its widgets: the query options
// (type, maximum, "Ignore", thesaurus), the Search and Stop buttons, and the
// search itself from the typed text to the stored query. The window (gui/) and
// tavik-cli drive it; the controls are plain values here that the widget layer
// mirrors, told by the change callback when the core changed them.
//
// SearchBusy is set for exactly the span of one search. While it runs, events
// are let through at the search's polls, so Stop (and other handlers) may run
// inside cmdSearch_Click; a second search cannot start meanwhile.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "common/ports.h"
#include "common/shared_state.h"
#include "options/source_tests.h"
#include "search/phrase_search.h"
#include "storage/records.h"
#include "text/word_extraction.h"

namespace tavik {

class PersonalStore;
class SynonymChooser;
class ThesaurusStore;
class WordIndex;

// The controls of the Search tab that the command reads and sets.
struct SearchTab {
  QString txtSearchQuery;
  QString txtMaxResult = QStringLiteral("100");
  bool chkMaxResIgnore = false;
  bool chkUseThesaurus = false;
  bool cmdSearchEnabled = true;
  bool cmdSearchStopEnabled = false;
};

// What the search reads and reports through; all of it outlives the command.
struct SearchServices {
  SharedState& state;
  LogSink& log;
  EventPump& pump;
  PromptPort& prompt;
  WordIndex& wordIndex;
  StopWordTest isStopWord;  // empty: no word is a stop word
  FileTextSource fileText;  // a phrase candidate file's text
};

// Adds the query's nodes to the result tree (fills NodeKey and every location's
// Label); `index` is the query's 1-based position in the query list.
using AddQueryNodesFn = std::function<void(QueryRecord& query, int index)>;

// The number at the start of a typed maximum (0 when there is none), rounded
// half to even, capped at the largest int.
int ParseMaxResults(const QString& text);

class QueryExecution {
 public:
  // `queries` and `queryCapacity` are the main window's query list (QueryCount is
  // its size); the capacity grows by 2 whenever the count reaches it.
  QueryExecution(SearchServices services, std::vector<QueryRecord>& queries, int& queryCapacity);

  // The result filter of the options (null: every source passes).
  void SetSourceFilter(const SourceFilter* filter) { m_filter = filter; }
  // Asked for synonyms when the thesaurus option is on (a search without one fails quietly).
  void SetSynonymChooser(SynonymChooser* chooser) { m_chooser = chooser; }
  void SetAddQueryNodes(AddQueryNodesFn addQueryNodes) { m_addQueryNodes = std::move(addQueryNodes); }
  // Where found queries are saved; null: they are not saved (tavik-cli without --save).
  void SetPersonalStore(PersonalStore* personal) { m_personal = personal; }
  // Opened and closed by the "Use Thesaurus" box.
  void SetThesaurusStore(ThesaurusStore* thesaurus) { m_thesaurus = thesaurus; }
  // A table field's text for the phrase tests (GetFieldText by default).
  void SetFieldText(FieldTextSource fieldText) { m_fieldText = std::move(fieldText); }
  // Called after the core changed a control of `tab`.
  void SetOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }

  SearchTab tab;

  // Search: reads tab.txtSearchQuery and the shared query options.
  void cmdSearch_Click();
  // Stop: the running search ends at its next poll.
  void cmdSearchStop_Click();
  void optAllWords_Click() { m_services.state.QueryType = kAllWords; }
  void optAnyWords_Click() { m_services.state.QueryType = kAnyWords; }
  void optIntelligentPhrase_Click() { m_services.state.QueryType = kIntelligentPhrase; }
  void optExactPhrase_Click() { m_services.state.QueryType = kExactPhrase; }
  // Read the box's new state from tab first.
  void chkMaxResIgnore_Click();
  void chkUseThesaurus_Click();
  // Takes tab.txtMaxResult over as MaxResults; a value below 1 is refused with a
  // message box and the box shows the current maximum again. Runs when the box is
  // left and before each search.
  bool txtMaxResult_Validate();

  // How the last cmdSearch_Click ended.
  enum class Outcome {
    None,      // no search has run, or one was running already
    Refused,   // a message box ended it (thesaurus with a phrase, no valid words)
    Searched,  // it ran; LastQuery() holds the result
  };
  Outcome LastOutcome() const { return m_outcome; }
  // The query as the last search left it (its locations even when none were found).
  const QueryRecord& LastQuery() const { return m_last; }

 private:
  void Prompt(const QString& text);
  void Changed();
  void Execute();
  // Runs the search of the query type; false when the word index failed it.
  bool RunSearch(QueryRecord& query);
  void AddQuery(QueryRecord& query);

  SearchServices m_services;
  std::vector<QueryRecord>& m_queries;
  int& m_queryCapacity;
  const SourceFilter* m_filter = nullptr;
  SynonymChooser* m_chooser = nullptr;
  PersonalStore* m_personal = nullptr;
  ThesaurusStore* m_thesaurus = nullptr;
  FieldTextSource m_fieldText;
  AddQueryNodesFn m_addQueryNodes;
  std::function<void()> m_onChanged;
  Outcome m_outcome = Outcome::None;
  QueryRecord m_last;
};

}  // namespace tavik
