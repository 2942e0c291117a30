// The text shown for a table result: where the hit is (table, field name,
// record), the field's value wrapped as the view wraps it, and the whole row it
// belongs to, one field a line, so the value is read in its context.
#pragma once

#include <QString>
#include <vector>

#include "search/field_text.h"

namespace tavik {

// The location of a table hit and its row as read from the table (empty when
// the row could not be read).
struct RecordContext {
  QString table;
  qint64 field = 0;   // 0-based ordinal
  qint64 record = 0;  // 0-based row position
  std::vector<RecordField> row;
};

// Shown for a field that holds numbers, dates, yes/no or binary data.
inline const QString kNotTextValue = QStringLiteral("(not text)");

// The text of a table hit, lines joined by separator:
//   "Table: <table>   Field: <name>   Record: <record + 1>"
//   ""
//   ReformatText(value, width, separator), without the separator it puts
//   before a value of one word
//   ""
//   "Whole row:"
//   "<name>: <value>" for every field of the row, each wrapped at width
// The field is named by its number counted from 1 when the row has no name for
// it; a field without text shows kNotTextValue. Without a row the text ends
// after the value.
QString RecordViewText(const QString& value, const RecordContext& context, qsizetype width,
                       const QString& separator);

}  // namespace tavik
