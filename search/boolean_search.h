// Word lookup and the four boolean searches: a query's words (or synonym groups)
// become the list of locations that hold all of them or any of them, filtered by
// the result filter and capped at MaxResults unless IgnoreMaxResults is set.
// One object serves one search: it remembers the filter's answer for each source
// it has tested, so a source is examined once per search. Lists keep the order in
// which the word index returns a word's rows (source, field, record).
#pragma once

#include <QHash>
#include <QStringList>
#include <vector>

#include "common/ports.h"
#include "common/shared_state.h"
#include "options/source_tests.h"
#include "search/location_set.h"
#include "storage/records.h"
#include "storage/word_index.h"

namespace tavik {

class BooleanSearch {
 public:
  // `filter` may be null: then every source passes. Messages go to the search log.
  BooleanSearch(WordIndex& index, const SourceFilter* filter, SharedState& state, LogSink& log,
                EventPump& pump);

  // Lets pending events run (a click on Stop), then true, with the warning logged,
  // when SearchBusy is clear. Every call that finds the search stopped logs again.
  bool SearchAborted();
  // The same poll for long loops: SearchAborted is asked every kPollStride entries.
  AbortPoll Poll() {
    return [this] { return SearchAborted(); };
  }

  // The word's locations whose source passes the filter, in the index's order.
  // False when the user stopped the search while they were read, or when the word
  // index failed (the search then ends with its error): list is then left as it
  // was. A word without locations gives an empty list and true. Reading stops
  // once `limit` locations passed: a union cut to that many needs no more of them
  // (at most `limit` entries can be taken, and each earlier entry they meet
  // stands in for one of them).
  bool GetWordLocations(qint64 wordId, std::vector<Location>& list, size_t limit = SIZE_MAX);

  // Without IgnoreMaxResults, cuts the list to its first MaxResults entries and
  // returns false; with it, leaves the list and returns true.
  bool ClampResultCount(std::vector<Location>& list) const;
  // The most entries a list may still need: MaxResults, or no bound at all.
  size_t ResultLimit() const;

  // The searches replace the query's words (or synonyms) by their stems in place
  // and its locations by the result. A stopped search leaves the list as it stood,
  // within the maximum.
  void AllWordsSearch(QueryRecord& query, bool stem);
  void AnyWordsSearch(QueryRecord& query);
  void AllWordsThesaurusSearch(QueryRecord& query);
  void AnyWordsThesaurusSearch(QueryRecord& query);
  // Adds to target the union of the locations of the words (each already a stem).
  // With `clamp`, the union is cut to the maximum as it grows. False when stopped.
  bool UniteSynonymLocations(const QStringList& synonyms, std::vector<Location>& target, bool clamp);

  // True when the last search met a closed or failing word index (its failure is
  // logged): its empty result says nothing about the words.
  bool Failed() const { return m_indexFailed; }

 private:
  bool Passes(qint64 sourceId);
  // Empties the result; false, with the failure logged, when the index is closed.
  bool Start(std::vector<Location>& result, const QString& failure);
  // The word's id, or -1 when the index lacks it or fails (which is remembered).
  qint64 WordId(const QString& word);
  // After a search: when the word index failed on the way, logs `failure` and,
  // for an all-words search, leaves no locations.
  void EndSearch(std::vector<Location>& result, const QString& failure, bool clear);

  WordIndex& m_index;
  // The whole search (phrase tests included) reads one view of a shared index.
  WordIndex::SearchView m_view;
  const SourceFilter* m_filter;
  SharedState& m_state;
  LogSink& m_log;
  EventPump& m_pump;
  QHash<qint64, bool> m_passes;  // the filter's answer per source id, for this search
  bool m_indexFailed = false;    // an engine error met by this search
};

}  // namespace tavik
