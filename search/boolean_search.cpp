// The boolean searches. Successive intersections keep the first word's order;
// unions keep the order in which words and their rows come. Stopping is checked
// between steps and every kPollStride entries inside them.
#include "search/boolean_search.h"

#include <limits>

#include "indexer/tables/table_reader.h"
#include "search/search_messages.h"
#include "search/source_access.h"
#include "storage/word_index.h"
#include "text/word_extraction.h"

namespace tavik {

BooleanSearch::BooleanSearch(WordIndex& index, const SourceFilter* filter, SharedState& state, LogSink& log,
                             EventPump& pump)
    : m_index(index), m_view(index), m_filter(filter), m_state(state), m_log(log), m_pump(pump) {}

bool BooleanSearch::SearchAborted() {
  m_pump.ProcessEvents();
  if (m_state.SearchBusy) return false;
  m_log.LogMessage(kSearchAbortedWarning, kSearchLog);
  return true;
}

bool BooleanSearch::Passes(qint64 sourceId) {
  // A one-person index holds only this workstation's sources, all of them its user's.
  if (!m_filter && !m_index.SharedView()) return true;
  auto it = m_passes.constFind(sourceId);
  if (it != m_passes.constEnd()) return *it;
  SourceRecord source;  // left empty when the source is no longer known
  m_index.FindSourceRecord(sourceId, source);
  // A table's size and time are its own files', not its directory's.
  const QStringList files = source.tableName == kFileTableName ? QStringList{source.source}
                                                               : TableFiles(source.source, source.tableName);
  const bool passes =
      SourceOpenableHere(m_index, source, files.isEmpty() ? QStringList{source.source} : files) &&
      (!m_filter || m_filter->PassesFilter(source.source, files));
  m_passes.insert(sourceId, passes);
  return passes;
}

bool BooleanSearch::Start(std::vector<Location>& result, const QString& failure) {
  result.clear();
  m_indexFailed = false;
  if (m_index.IsOpen()) return true;
  m_indexFailed = true;
  m_log.LogMessage(failure, kSearchLog);
  return false;
}

qint64 BooleanSearch::WordId(const QString& word) {
  const Result<qint64> id = m_index.FindWordId(word);
  if (id) return *id;
  m_indexFailed = true;
  return -1;
}

void BooleanSearch::EndSearch(std::vector<Location>& result, const QString& failure, bool clear) {
  if (!m_indexFailed) return;
  m_log.LogMessage(failure, kSearchLog);
  if (clear) result.clear();
}

bool BooleanSearch::GetWordLocations(qint64 wordId, std::vector<Location>& list, size_t limit) {
  WordIndex::LocationCursor cursor = m_index.OpenWordLocations(wordId);
  std::vector<Location> rows;
  Location row;
  qint64 lastSource = std::numeric_limits<qint64>::min();
  bool lastPasses = false;
  for (size_t i = 0; rows.size() < limit && cursor.Next(row); ++i) {
    if (i % kPollStride == 0 && SearchAborted()) return false;
    // A table's rows come together, so the answer for the previous row's source
    // is usually the one needed.
    if (row.Source != lastSource) {
      lastSource = row.Source;
      lastPasses = Passes(lastSource);
    }
    if (lastPasses) rows.push_back(row);
  }
  if (cursor.failed()) {
    m_indexFailed = true;
    return false;
  }
  list = std::move(rows);
  return true;
}

size_t BooleanSearch::ResultLimit() const {
  if (m_state.IgnoreMaxResults) return SIZE_MAX;
  return m_state.MaxResults < 0 ? 0 : static_cast<size_t>(m_state.MaxResults);
}

bool BooleanSearch::ClampResultCount(std::vector<Location>& list) const {
  if (m_state.IgnoreMaxResults) return true;
  const size_t limit = ResultLimit();
  if (list.size() >= limit) list.resize(limit);
  return false;
}

namespace {

bool Before(const Location& a, const Location& b) {
  if (a.Source != b.Source) return a.Source < b.Source;
  if (a.Field != b.Field) return a.Field < b.Field;
  return a.Record < b.Record;
}

}  // namespace

void BooleanSearch::AllWordsSearch(QueryRecord& query, bool stem) {
  if (stem)
    for (QueryWord& w : query.Words) w.Word = Stem(w.Word);
  std::vector<Location>& result = query.Locations;
  if (!Start(result, kConjunctiveSearchError)) return;
  if (query.Words.empty()) return;
  std::vector<qint64> ids;
  for (const QueryWord& w : query.Words) {
    ids.push_back(WordId(w.Word));
    if (ids.back() < 0) return EndSearch(result, kConjunctiveSearchError, true);  // nothing holds them all
  }
  if (SearchAborted()) return;

  // Every word's rows come in (Source, Field, Record) order, so the places that
  // hold all the words are found by stepping the words' rows side by side, always
  // moving the one that lags. The result is the first word's filtered list kept to
  // the places the others hold, in its order, as one intersection after another
  // would give; but reading stops once the maximum is reached.
  const size_t n = ids.size();
  const size_t limit = ResultLimit();
  std::vector<WordIndex::LocationCursor> cursors(n);
  std::vector<Location> heads(n);
  size_t steps = 0;
  bool stopped = false;
  auto advance = [&](size_t i) {
    if (++steps % kPollStride == 0 && SearchAborted()) {
      stopped = true;
      return false;
    }
    return cursors[i].Next(heads[i]);
  };
  bool rows = true;
  for (size_t i = 0; i < n && rows; ++i) {
    cursors[i] = m_index.OpenWordLocations(ids[i]);
    rows = cursors[i].Next(heads[i]);
  }
  while (rows && result.size() < limit) {
    Location target = heads[0];
    size_t agree = 1;
    for (size_t i = 1 % n; agree < n && rows; i = (i + 1) % n) {
      while (rows && Before(heads[i], target)) rows = advance(i);
      if (!rows) break;
      if (SamePlace(heads[i], target)) {
        ++agree;
      } else {
        target = heads[i];
        agree = 1;
      }
    }
    if (!rows) break;
    if (Passes(target.Source))
      result.push_back(Location{QString(), target.Source, target.Field, target.Record});
    rows = advance(0);
  }
  for (const WordIndex::LocationCursor& c : cursors) {
    if (!c.failed()) continue;
    m_log.LogMessage(kConjunctiveSearchError, kSearchLog);
    result.clear();
    return;
  }
  if (!stopped) ClampResultCount(result);
}

void BooleanSearch::AnyWordsSearch(QueryRecord& query) {
  for (QueryWord& w : query.Words) w.Word = Stem(w.Word);
  std::vector<Location>& result = query.Locations;
  if (!Start(result, kDisjunctiveSearchError)) return;
  const size_t limit = ResultLimit();
  std::vector<Location> scratch;
  for (const QueryWord& w : query.Words) {
    // Once the maximum is reached no later word can change the first entries.
    if (result.size() >= limit) break;
    const qint64 id = WordId(w.Word);
    if (m_indexFailed) break;
    if (id < 0) continue;
    if (!GetWordLocations(id, scratch, limit) || !UniteLocations(result, scratch, Poll(), limit)) break;
  }
  ClampResultCount(result);
  EndSearch(result, kDisjunctiveSearchError, false);
}

bool BooleanSearch::UniteSynonymLocations(const QStringList& synonyms, std::vector<Location>& target,
                                          bool clamp) {
  const size_t limit = clamp ? ResultLimit() : SIZE_MAX;
  // The first synonym's locations are taken whole; each further synonym found in
  // the index is united and the union cut to the maximum. Once the union holds
  // the maximum, a further synonym can only cut it to its first entries.
  std::vector<Location> accumulator;
  std::vector<Location> scratch;
  for (qsizetype k = 0; k < synonyms.size(); ++k) {
    const qint64 id = WordId(synonyms[k]);
    if (m_indexFailed) return false;
    if (id < 0) continue;
    if (k == 0) {
      if (!GetWordLocations(id, accumulator, limit)) return false;
      continue;
    }
    if (accumulator.size() >= limit) {
      accumulator.resize(limit);
      break;
    }
    if (!GetWordLocations(id, scratch, limit) || !UniteLocations(accumulator, scratch, Poll(), limit))
      return false;
  }
  return UniteLocations(target, accumulator, Poll(), limit);
}

namespace {
void StemSynonyms(QueryWord& word) { StemList(word.Synonyms); }
}  // namespace

void BooleanSearch::AllWordsThesaurusSearch(QueryRecord& query) {
  std::vector<Location>& result = query.Locations;
  if (!Start(result, kConjunctiveSearchError)) return;
  if (query.Words.empty()) return;
  // The groups are not cut to the maximum while they are gathered: a cut group
  // would lose matches that the intersection with the next group needs.
  StemSynonyms(query.Words.front());
  if (!UniteSynonymLocations(query.Words.front().Synonyms, result, false)) {
    ClampResultCount(result);
    return EndSearch(result, kConjunctiveSearchError, true);
  }
  std::vector<Location> scratch;
  for (size_t i = 1; i < query.Words.size(); ++i) {
    StemSynonyms(query.Words[i]);
    scratch.clear();
    if (!UniteSynonymLocations(query.Words[i].Synonyms, scratch, false)) break;
    if (!IntersectLocations(result, scratch, Poll()) || result.empty()) break;
  }
  ClampResultCount(result);
  EndSearch(result, kConjunctiveSearchError, true);
}

void BooleanSearch::AnyWordsThesaurusSearch(QueryRecord& query) {
  std::vector<Location>& result = query.Locations;
  if (!Start(result, kDisjunctiveSearchError)) return;
  const size_t limit = ResultLimit();
  for (QueryWord& w : query.Words) {
    if (result.size() >= limit) break;
    StemSynonyms(w);
    if (!UniteSynonymLocations(w.Synonyms, result, true)) break;
    ClampResultCount(result);
  }
  ClampResultCount(result);
  EndSearch(result, kDisjunctiveSearchError, false);
}

}  // namespace tavik
