// Phrase search over the candidates of the all-words search.
#include "search/phrase_search.h"

#include "search/phrase_match.h"
#include "search/search_messages.h"
#include "storage/word_index.h"

namespace tavik {

namespace {

QStringList Words(const QueryRecord& query) {
  QStringList words;
  words.reserve(static_cast<qsizetype>(query.Words.size()));
  for (const QueryWord& w : query.Words) words << w.Word;
  return words;
}

}  // namespace

PhraseSearch::PhraseSearch(BooleanSearch& boolean, WordIndex& index, StopWordTest isStopWord, LogSink& log,
                           FileTextSource fileText, FieldTextSource fieldText)
    : m_boolean(boolean),
      m_index(index),
      m_isStopWord(std::move(isStopWord)),
      m_log(log),
      m_fileText(std::move(fileText)),
      m_fieldText(std::move(fieldText)) {}

void PhraseSearch::IntelligentPhraseSearch(QueryRecord& query) { Run(query, Kind::Intelligent); }
void PhraseSearch::ExactPhraseSearch(QueryRecord& query) { Run(query, Kind::Exact); }

void PhraseSearch::Run(QueryRecord& query, Kind kind) {
  query.Locations.clear();
  m_boolean.AllWordsSearch(query, true);
  if (query.Locations.empty()) return;
  const QStringList stems = Words(query);
  // A field is tested on the pieces of the phrase as typed, stop words and all.
  const QStringList typed = kind == Kind::Exact ? Tokenize(query.Query) : QStringList();

  // The candidates share their words: each written word is stemmed once per search.
  IndexWordMemo memo(m_isStopWord);
  std::vector<Location> accepted;
  for (const Location& candidate : query.Locations) {
    if (m_boolean.SearchAborted()) return;  // the candidates stay the result
    const int at = m_index.GetSourceIndex(candidate.Source);
    if (at < 0) continue;
    const SourceRecord& source = m_index.Sources()[static_cast<size_t>(at)];
    bool match = false;
    if (source.tableName != kFileTableName) {
      const QString field =
          m_fieldText ? m_fieldText(source, static_cast<int>(candidate.Field), candidate.Record) : QString();
      match =
          kind == Kind::Intelligent ? PhraseInText(field, stems, memo) : PhraseMatch(Tokenize(field), typed);
    } else {
      Result<QString> text = m_fileText
                                 ? m_fileText(source.source)
                                 : Result<QString>(Status::Error(ErrorKind::Unsupported, source.source));
      if (!text) {
        // Deleted, changed or unreadable since it was indexed: the other
        // candidates still answer the query.
        m_log.LogMessage(FilePassedOverWarning(source.source, text.status()), kSearchLog);
        continue;
      }
      match = kind == Kind::Intelligent ? PhraseInText(*text, stems, memo)
                                        : text->contains(query.Query, Qt::CaseInsensitive);
    }
    if (match) {
      accepted.push_back(candidate);
      m_boolean.ClampResultCount(accepted);
    }
  }
  query.Locations = std::move(accepted);
}

}  // namespace tavik
