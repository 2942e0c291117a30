// The text of one indexed field value, read again from its table: what the phrase
// search tests and the result viewer shows. The table is opened the way indexing
// opened it (Access and workbook files by name, directories of dBASE, Paradox or
// FoxPro tables by the first table type that reads them), so field ordinals and
// row positions mean what they meant when the word index was written.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "common/ports.h"

namespace tavik {

class TableDatabase;

// One field of a row as a viewer shows it.
struct RecordField {
  QString name;
  std::optional<QString> text;  // its value; nullopt when null or not text (a number, a date, ...)
};

// Opened databases kept for the life of the reader (one search), so the candidates
// of one table do not reopen it each time.
class FieldTextReader {
 public:
  explicit FieldTextReader(LogSink& log);
  ~FieldTextReader();
  FieldTextReader(const FieldTextReader&) = delete;
  FieldTextReader& operator=(const FieldTextReader&) = delete;

  // The value of field `fieldId` (0-based ordinal) of row `recordId` (0-based) of
  // `table` in `database` (a file, or a directory ending in "/"), as text; "" for
  // a null or non-text value. A directory that no table type reads gives "" at
  // once; any other failure (a missing table, a row deleted since indexing) logs
  // "Failed to lookup db field record. ..." to the output log and gives "".
  QString GetFieldText(const QString& database, const QString& table, int fieldId, qint64 recordId);

  // Every field of row `recordId` of `table`, in field order (so index i is
  // field ordinal i). Empty when the row cannot be read, with the same message
  // as GetFieldText.
  std::vector<RecordField> GetRecordFields(const QString& database, const QString& table, qint64 recordId);

 private:
  // The opened database of a path; null (logged when it failed to open) when
  // there is none.
  TableDatabase* Database(const QString& database);

  struct Impl;
  std::unique_ptr<Impl> m_impl;
  LogSink& m_log;
};

// One lookup with a reader of its own.
QString GetFieldText(const QString& database, const QString& table, int fieldId, qint64 recordId,
                     LogSink& log);
std::vector<RecordField> GetRecordFields(const QString& database, const QString& table, qint64 recordId,
                                         LogSink& log);

}  // namespace tavik
