// The two phrase searches: the all-words search finds candidates, then each
// candidate's text is read again and tested for the words standing together in
// query order. "Intelligent" compares the index words of the text, so stop words,
// numbers and punctuation may stand between the phrase words, in files and table
// fields alike; "Exact" finds the query text as typed in a file (in any letter
// case) or the typed words in a table field.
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
  // The candidates come from the query's index words. Stopped while testing, the
  // query keeps the all-words candidates. A file that cannot be read is passed
  // over with "WARNING: PATH: reason" in the search log.
  void IntelligentPhraseSearch(QueryRecord& query);
  // The file test looks for query.Query (the text as typed); the table test for
  // its blank-separated pieces.
  void ExactPhraseSearch(QueryRecord& query);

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
