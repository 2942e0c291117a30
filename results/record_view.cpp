// RecordViewText: the header, the wrapped value and the row.
#include "results/record_view.h"

#include <QStringList>

#include "text/reformat_text.h"

namespace tavik {

QString RecordViewText(const QString& value, const RecordContext& context, qsizetype width,
                       const QString& separator) {
  const bool named = context.field >= 0 && size_t(context.field) < context.row.size() &&
                     !context.row[size_t(context.field)].name.isEmpty();
  const QString fieldName =
      named ? context.row[size_t(context.field)].name : QString::number(context.field + 1);
  QString wrapped = ReformatText(value, width, separator);
  // The wrap puts a separator before a value of one word; the blank line
  // above already parts it from the header.
  if (wrapped.startsWith(separator)) wrapped.remove(0, separator.size());
  QStringList lines{QStringLiteral("Table: %1   Field: %2   Record: %3")
                        .arg(context.table, fieldName, QString::number(context.record + 1)),
                    QString(), wrapped};
  if (!context.row.empty()) {
    lines << QString() << QStringLiteral("Whole row:");
    for (const RecordField& field : context.row) {
      const QString shown = field.text.value_or(kNoTextValue);
      const QStringList fieldLines = WrapLines(field.name + QStringLiteral(": ") + shown, width);
      lines << (fieldLines.isEmpty() ? field.name + QLatin1Char(':') : fieldLines.join(separator));
    }
  }
  return lines.join(separator);
}

}  // namespace tavik
