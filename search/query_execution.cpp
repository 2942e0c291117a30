// The search command, steps in the order the Search button runs them.
#include "search/query_execution.h"

#include <QRegularExpression>
#include <cfenv>
#include <climits>
#include <cmath>

#include "search/boolean_search.h"
#include "search/field_text.h"
#include "search/search_messages.h"
#include "storage/personal_store.h"
#include "storage/thesaurus_store.h"
#include "storage/word_index.h"
#include "text/word_extraction.h"
#include "thesaurus/synonym_chooser.h"

namespace tavik {

namespace {

// The thesaurus flag as stored: the low byte of True.
constexpr int kThesaurusFlag = 255;

// Removes in place every word the test calls a stop word. With an empty test the list is left as
// it is, so an empty StopWordTest means no word is a stop word.
void RemoveStopWords(QStringList& words, const StopWordTest& isStopWord) {
  if (!isStopWord) return;
  words.removeIf([&](const QString& w) { return isStopWord(w); });
}

// The query as the personal store files it: its words and synonyms as index words.
QueryRecord WithIndexWords(QueryRecord query) {
  // The query arrives by value, so stemming here changes only the copy handed to the personal
  // store. The entry in the query list keeps its words as the search left them.
  for (QueryWord& word : query.Words) {
    word.Word = Stem(word.Word);
    for (QString& synonym : word.Synonyms) synonym = Stem(synonym);
  }
  return query;
}

}  // namespace

int ParseMaxResults(const QString& text) {
  // Skips leading blanks, then reads an optional sign, then digits with an optional point and
  // fraction (or a point and digits), then an optional exponent. Anything after the number is
  // ignored, so "12abc" gives 12, while "abc" or an empty string gives 0.
  static const QRegularExpression kLeadingNumber(
      QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
  const QRegularExpressionMatch m = kLeadingNumber.match(text);
  if (!m.hasMatch()) return 0;
  // nearbyint rounds in the current floating-point mode, which is half to even by default: "7.5"
  // gives 8, "6.5" gives 6 and ".4" gives 0. A maximum of 0 is then refused by the caller.
  const double value = std::nearbyint(m.captured(1).toDouble());  // half to even
  // The negated comparison sends every value at or above INT_MAX to INT_MAX, including the
  // infinity a huge exponent yields. So "99999999999" gives INT_MAX; values below INT_MIN are held
  // at INT_MIN the same way.
  if (!(value < static_cast<double>(INT_MAX))) return INT_MAX;
  if (value < static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

QueryExecution::QueryExecution(SearchServices services, std::vector<QueryRecord>& queries, int& queryCapacity)
    : m_services(std::move(services)), m_queries(queries), m_queryCapacity(queryCapacity) {}

void QueryExecution::Prompt(const QString& text) {
  m_services.prompt.Ask(kSearchPromptTitle, text, PromptButtons::Ok, PromptIcon::Information);
}

void QueryExecution::Changed() {
  if (m_onChanged) m_onChanged();
}

// Only clears the flag. The running search sees it at its next poll, logs the abort warning and
// keeps the locations found so far.
void QueryExecution::cmdSearchStop_Click() { m_services.state.SearchBusy = false; }

void QueryExecution::chkMaxResIgnore_Click() { m_services.state.IgnoreMaxResults = tab.chkMaxResIgnore; }

// Acts only when the box and the flag disagree: ticking opens the thesaurus store from SetupDir,
// and unticking closes it. With no store set, or when opening fails, the flag stays off, the box
// is unticked again and the change callback lets the widgets show it.
void QueryExecution::chkUseThesaurus_Click() {
  SharedState& state = m_services.state;
  if (tab.chkUseThesaurus && !state.UseThesaurus) {
    state.UseThesaurus = m_thesaurus != nullptr && m_thesaurus->OpenThesaurusDb(state.SetupDir);
    if (!state.UseThesaurus) {
      Prompt(kThesaurusOpenFailed);
      tab.chkUseThesaurus = false;
      Changed();
    }
  } else if (!tab.chkUseThesaurus && state.UseThesaurus) {
    if (m_thesaurus) m_thesaurus->CloseThesaurusDb();
    state.UseThesaurus = false;
  }
}

// A typed value below 1, including 0 for text with no leading number, is refused. The message box
// shows, the box is reset to the current MaxResults (typing "0.4" after 25 shows "25") and
// MaxResults stays as it was.
bool QueryExecution::txtMaxResult_Validate() {
  const int value = ParseMaxResults(tab.txtMaxResult);
  if (value < 1) {
    Prompt(kInvalidMaxResults);
    tab.txtMaxResult = QString::number(m_services.state.MaxResults);
    Changed();
    return false;
  }
  m_services.state.MaxResults = value;
  return true;
}

void QueryExecution::cmdSearch_Click() {
  SharedState& state = m_services.state;
  // A click that arrives while a search runs does nothing and leaves the last outcome alone. Such
  // a click can come through the events let through at the search's polls.
  if (state.SearchBusy) return;
  m_outcome = Outcome::None;
  m_last = QueryRecord();
  // The result is not checked: a refused maximum keeps the previous MaxResults, and the search
  // goes on.
  txtMaxResult_Validate();
  // This is checked before the log is cleared and the buttons change. So a thesaurus phrase query
  // leaves the search log untouched and never reaches the synonym chooser.
  if (state.UseThesaurus && (state.QueryType == kIntelligentPhrase || state.QueryType == kExactPhrase)) {
    m_outcome = Outcome::Refused;
    Prompt(kThesaurusWithPhrase);
    return;
  }
  // Busy before the first message: logging lets events run, and a second click on
  // Search must find the flag set.
  state.SearchBusy = true;
  tab.cmdSearchEnabled = false;
  tab.cmdSearchStopEnabled = true;
  Changed();
  m_services.log.ClearLog(kSearchLog);
  m_services.log.LogMessage(kInitiatingSearch, kSearchLog);
  Execute();
  // Reached after every return from Execute, whether refused, searched or found nothing, so the
  // buttons and SearchBusy are put back for the next search.
  tab.cmdSearchEnabled = true;
  tab.cmdSearchStopEnabled = false;
  state.SearchBusy = false;
  Changed();
}

void QueryExecution::Execute() {
  SharedState& state = m_services.state;
  // Exact phrases keep the typed text, case and punctuation included. Other kinds are blanked and
  // lowered, so "House!" is searched as "house".
  const bool exact = state.QueryType == kExactPhrase;
  state.QueryText = tab.txtSearchQuery;
  if (!exact) state.QueryText = BlankPunctuation(state.QueryText).toLower();

  // The words are the query's index words, made as the indexer makes them; a
  // query of stop words and numbers only has none, and says so like an empty one.
  QStringList words = IndexableWords(state.QueryText, m_services.isStopWord);
  if (words.isEmpty()) {
    m_outcome = Outcome::Refused;
    Prompt(kNoValidSearchWords);
    return;
  }

  QueryRecord query;
  query.Words.resize(static_cast<size_t>(words.size()));
  // The words go in unstemmed; the searches stem them in place.
  for (qsizetype i = 0; i < words.size(); ++i) query.Words[static_cast<size_t>(i)].Word = words[i];
  const bool thesaurus = state.UseThesaurus;
  std::vector<QueryWord> chosen;
  if (thesaurus) {
    // Without a chooser the search ends here with no message, and the outcome stays None.
    if (!m_chooser) return;
    const QList<QStringList> lists = m_chooser->ChooseSynonyms(words);
    for (qsizetype i = 0; i < words.size(); ++i) {
      // A word the chooser returned no list for is searched as itself alone.
      QStringList synonyms = i < lists.size() ? lists[i] : QStringList{words[i]};
      RemoveStopWords(synonyms, m_services.isStopWord);
      query.Words[static_cast<size_t>(i)].Synonyms = synonyms;
    }
    // The searches stem words and synonyms in place; the stored query keeps them
    // as the user chose them.
    chosen = query.Words;
  }

  query.Query = state.QueryText;
  // False only when the word index failed the search. The search has then already logged its own
  // error.
  const bool reachedIndex = RunSearch(query);
  m_outcome = Outcome::Searched;
  m_last = query;
  // A query with no locations is neither listed nor saved. m_last still holds it with its empty
  // location list.
  if (query.Locations.empty()) {
    // A search the index failed has said so; "no records" would blame the words.
    if (reachedIndex) m_services.log.LogMessage(kNoRecordsRetrieved, kSearchLog);
    return;
  }
  if (thesaurus) query.Words = chosen;
  m_services.log.LogMessage(RecordsRetrievedMessage(static_cast<qsizetype>(query.Locations.size())),
                            kSearchLog);
  // The stored query text is bracketed, so "house" becomes "[ house ]".
  query.Query = QStringLiteral("[ ") + state.QueryText + QStringLiteral(" ]");
  query.Type = state.QueryType;
  query.UT = thesaurus ? kThesaurusFlag : 0;
  AddQuery(query);
  // Taken again after AddQuery, so LastQuery carries the NodeKey and labels that the tree callback
  // filled in.
  m_last = query;
}

bool QueryExecution::RunSearch(QueryRecord& query) {
  SharedState& state = m_services.state;
  // Built for every query type, because the phrase searches draw their all-words candidates
  // through it. Its Failed flag therefore covers phrase searches too.
  BooleanSearch boolean(m_services.wordIndex, m_filter, state, m_services.log, m_services.pump);
  switch (state.QueryType) {
    case kAllWords:
      if (state.UseThesaurus)
        boolean.AllWordsThesaurusSearch(query);
      else
        boolean.AllWordsSearch(query, true);
      return !boolean.Failed();
    case kAnyWords:
      if (state.UseThesaurus)
        boolean.AnyWordsThesaurusSearch(query);
      else
        boolean.AnyWordsSearch(query);
      return !boolean.Failed();
    case kIntelligentPhrase:
    case kExactPhrase:
      break;
    default:
      // Any other type runs no search and counts as having reached the index. It therefore ends
      // with the "no records" line.
      return true;
  }
  FieldTextReader reader(m_services.log);
  // The default field reader is captured by reference. Both the reader and the phrase search that
  // holds the lambda end when RunSearch returns.
  FieldTextSource fieldText = m_fieldText;
  if (!fieldText)
    fieldText = [&reader](const SourceRecord& source, int field, qint64 record) {
      return reader.GetFieldText(source.Source, source.TableName, field, record);
    };
  PhraseSearch phrase(boolean, m_services.wordIndex, m_services.isStopWord, m_services.log,
                      m_services.fileText, std::move(fieldText));
  if (state.QueryType == kIntelligentPhrase)
    phrase.IntelligentPhraseSearch(query);
  else
    phrase.ExactPhraseSearch(query);
  return !boolean.Failed();
}

void QueryExecution::AddQuery(QueryRecord& query) {
  // Grows by two only when the list is full. Starting from 0, the first query makes it 2, the
  // second leaves 2, and the third, at size 2, makes it 4.
  if (static_cast<int>(m_queries.size()) >= m_queryCapacity) m_queryCapacity += 2;
  const int index = static_cast<int>(m_queries.size()) + 1;
  // The nodes callback runs before the list takes its copy, so the listed query already has its
  // NodeKey. The index is the 1-based position the query is about to take.
  if (m_addQueryNodes) m_addQueryNodes(query, index);
  m_queries.push_back(query);
  // A failed save only adds a warning to the search log; the query stays listed.
  if (m_personal && !m_personal->SaveQuery(WithIndexWords(m_queries.back())))
    m_services.log.LogMessage(kSaveQueryFailed, kSearchLog);
}

}  // namespace tavik
