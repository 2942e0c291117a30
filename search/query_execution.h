// The search command without its widgets: the query options (type, maximum,
// "Ignore", thesaurus), Search and Stop, and the search itself from the written
// query to the stored one. The window's Search tab (gui/) and tavik-cli drive
// it; the options live in the shared state, which the widget layer mirrors,
// told by the change callback when the core changed them.
//
// SearchBusy is set for exactly the span of one search. While it runs, events
// are let through at the search's polls, so Stop (and other handlers) may run
// inside Search; a second search cannot start meanwhile.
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

// One search as its caller asks for it. The options are the shared query
// options (QueryType, MaxResults, IgnoreMaxResults, UseThesaurus), which the
// search takes over when it starts.
struct SearchRequest {
  QString text;                   // the query as the user wrote it
  int type = kAllWords;           // kAllWords, kAnyWords, kIntelligentPhrase or kExactPhrase
  int maxResults = 100;           // below 1: the current maximum stays
  bool ignoreMaxResults = false;  // every result, whatever maxResults says
  bool useThesaurus = false;      // each word widened with the synonym chooser's choice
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
  // `queries` is the main window's query list (QueryCount is its size).
  QueryExecution(SearchServices services, std::vector<QueryRecord>& queries);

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
  // Called after the core changed what the Search tab shows: SearchBusy (the
  // Search and Stop buttons) or UseThesaurus.
  void SetOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }

  // Runs one search: nothing while one runs; otherwise takes the request's options
  // over, then refuses the thesaurus with a phrase (message box), sets SearchBusy,
  // empties the search log and searches. Found locations become a new query of the
  // list (added to the tree and saved); see LastOutcome and LastQuery.
  void Search(const SearchRequest& request);
  // The running search ends at its next poll.
  void Stop();
  // A request for `text` with the query options as they are now.
  SearchRequest CurrentRequest(const QString& text) const;

  void SetQueryType(int type) { m_services.state.QueryType = type; }
  void SetIgnoreMaxResults(bool on) { m_services.state.IgnoreMaxResults = on; }
  // Opens the thesaurus store to turn the option on and closes it to turn it off.
  // When the store cannot be opened: the message box, the option stays off and the
  // change callback runs. Returns UseThesaurus.
  bool SetUseThesaurus(bool on);
  // Takes a typed maximum over as MaxResults (see ParseMaxResults). A value below 1
  // is refused with a message box and false; MaxResults stays as it was.
  bool SetMaxResults(const QString& typed);

  // How the last Search ended.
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
  void Execute(const QString& text);
  // Runs the search of the query type; false when the word index failed it.
  bool RunSearch(QueryRecord& query);
  void AddQuery(QueryRecord& query);

  SearchServices m_services;
  std::vector<QueryRecord>& m_queries;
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
