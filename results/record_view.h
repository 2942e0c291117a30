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

// Shown for a field without a text value: a null, or a number, date, yes/no or
// binary value (the table readers give text only).
inline const QString kNoTextValue = QStringLiteral("(no text)");

// The text of a table hit, lines joined by separator:
//   "Table: <table>   Field: <name>   Record: <record + 1>"
//   ""
//   ReformatText(value, width, separator), without the separator it puts
//   before a value of one word
//   ""
//   "Whole row:"
//   "<name>: <value>" for every field of the row, each wrapped at width
// The field is named by its number counted from 1 when the row has no name for
// it; a field without a text value shows kNoTextValue. Without a row the text ends
// after the value.
QString RecordViewText(const QString& value, const RecordContext& context, qsizetype width,
                       const QString& separator);

}  // namespace tavik
