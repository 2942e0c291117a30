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

bool PhraseSearch::IntelligentTextMatch(const QString& text, const QStringList& stems,
                                        const StopWordTest& isStopWord) {
  if (stems.isEmpty() || stems.front().isEmpty() || stems.back().isEmpty()) return false;
  const QString& first = stems.front();
  const QString& last = stems.back();
  qsizetype from = 0;
  qsizetype lastAt = -1;
  for (;;) {
    const qsizetype at = text.indexOf(first, from, Qt::CaseInsensitive);
    if (at < 0) return false;
    // The next occurrence of the last stem found for an earlier first-stem
    // occurrence is still the next one when it lies at or after this one.
    if (lastAt < at) lastAt = text.indexOf(last, at, Qt::CaseInsensitive);
    if (lastAt < 0) return false;
    // The stretch runs on to the end of the word that holds the last stem: cut at
    // the stem, "house" would be stemmed again from "hous" to "hou" and never match.
    qsizetype end = lastAt + last.size();
    while (end < text.size() && text[end] != u' ' && !IsPunctuationChar(text[end])) ++end;
    const QStringView stretch = QStringView(text).mid(at, end - at);
    QStringList words = FirstWordsSkippingStopWords(stretch, stems.size(), isStopWord);
    StemList(words);
    if (PhraseMatch(words, stems)) return true;
    from = at + 1;
  }
}

void PhraseSearch::Run(QueryRecord& query, Kind kind) {
  const QStringList typed = Words(query);
  query.Locations.clear();
  m_boolean.AllWordsSearch(query, true);
  if (query.Locations.empty()) return;
  const QStringList stems = Words(query);

  std::vector<Location> accepted;
  for (const Location& candidate : query.Locations) {
    if (m_boolean.SearchAborted()) return;  // the candidates stay the result
    const int at = m_index.GetSourceIndex(candidate.Source);
    if (at < 0) continue;
    const SourceRecord& source = m_index.Sources()[static_cast<size_t>(at)];
    bool match = false;
    if (source.TableName != kFileTableName) {
      const QString field =
          m_fieldText ? m_fieldText(source, static_cast<int>(candidate.Field), candidate.Record) : QString();
      if (kind == Kind::Intelligent) {
        QStringList words = Tokenize(BlankPunctuation(field).toLower());
        StemList(words);
        match = PhraseMatch(words, stems);
      } else {
        match = PhraseMatch(Tokenize(field), typed);
      }
    } else {
      Result<QString> text = m_fileText
                                 ? m_fileText(source.Source)
                                 : Result<QString>(Status::Error(ErrorKind::Unsupported, source.Source));
      if (!text) {
        query.Locations.clear();
        m_log.LogMessage(kPhraseSearchError, kSearchLog);
        return;
      }
      match = kind == Kind::Intelligent ? IntelligentTextMatch(*text, stems, m_isStopWord)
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
