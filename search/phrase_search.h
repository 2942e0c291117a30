// The two phrase searches: the all-words search finds candidates, then each
// candidate's text is read again and tested for the words standing together in
// query order. "Intelligent" compares stemmed, lower-case words and lets stop
// words and punctuation stand between them in files; "Exact" finds the query text
// as typed in a file (in any letter case) or the typed words in a table field.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "common/ports.h"
#include "common/result.h"
#include "search/boolean_search.h"
#include "storage/records.h"
#include "text/word_extraction.h"

namespace tavik {

class WordIndex;

// A file's whole text (in the program: ExtractText with the conversion service's
// options, the reading the viewer uses). A failure ends the phrase search.
using FileTextSource = std::function<Result<QString>(const QString& path)>;
// One field of one table row (GetFieldText); "" when it cannot be read.
using FieldTextSource = std::function<QString(const SourceRecord& source, int field, qint64 record)>;

class PhraseSearch {
 public:
  PhraseSearch(BooleanSearch& boolean, WordIndex& index, StopWordTest isStopWord, LogSink& log,
               FileTextSource fileText, FieldTextSource fieldText);

  // Both replace the query's locations by the candidates that pass the phrase test,
  // in candidate order, and leave the stems of the all-words stage in its words.
  // Stopped while testing, the query keeps the all-words candidates. A file that
  // cannot be read ends the search with no locations and "ERROR: During phrase
  // search." in the search log.
  void IntelligentPhraseSearch(QueryRecord& query);
  // The file test looks for query.Query (the text as typed); the table test for the
  // words as they reached the search, before the all-words stage stemmed them.
  void ExactPhraseSearch(QueryRecord& query);

  // The intelligent file test: for each occurrence of the first stem (in any
  // letter case), the stretch up to the end of the word holding the next
  // occurrence of the last stem, as lower-case words without punctuation and stop
  // words, stemmed, must hold the stems as a phrase.
  static bool IntelligentTextMatch(const QString& text, const QStringList& stems,
                                   const StopWordTest& isStopWord);

 private:
  enum class Kind { Intelligent, Exact };
  void Run(QueryRecord& query, Kind kind);

  BooleanSearch& m_boolean;
  WordIndex& m_index;
  StopWordTest m_isStopWord;
  LogSink& m_log;
  FileTextSource m_fileText;
  FieldTextSource m_fieldText;
};

}  // namespace tavik
