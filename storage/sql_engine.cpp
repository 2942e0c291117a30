// The statement texts that differ by dialect and are built from parts.
#include "storage/sql_engine.h"

#include <algorithm>

namespace tavik {

// Example: PostgreSQL, table t, columns (WordId, SourceId), rows 2 gives "INSERT INTO t (WordId,
// SourceId) VALUES (?, ?), (?, ?) ON CONFLICT DO NOTHING;". SQLite gives the same text with INSERT
// OR IGNORE and no tail.
QString InsertOrIgnoreSql(SqlDialect dialect, const QString& table, const QStringList& columns, int rows) {
  QString group = QStringLiteral("(?");
  for (qsizetype c = 1; c < columns.size(); ++c) group += QStringLiteral(", ?");
  group += QLatin1Char(')');
  QString values;
  // The separator goes before every group but the first.
  for (int i = 0; i < rows; ++i) values += i == 0 ? group : QStringLiteral(", ") + group;
  const QString head = dialect == SqlDialect::SQLite ? QStringLiteral("INSERT OR IGNORE INTO ")
                                                     : QStringLiteral("INSERT INTO ");
  const QString tail = dialect == SqlDialect::SQLite ? QString() : QStringLiteral(" ON CONFLICT DO NOTHING");
  return head + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
         QStringLiteral(") VALUES ") + values + tail + QLatin1Char(';');
}

// Example: 999 parameters, 4 columns, wanted 5000 gives min(5000, 249) = 249 rows. With no columns
// the division is skipped and `wanted` is used. If one row's columns exceed the parameter limit,
// the answer is still 1.
int RowsPerStatement(int maxParameters, int columns, int wanted) {
  if (columns <= 0) return std::max(1, wanted);
  return std::max(1, std::min(wanted, maxParameters / columns));
}

}  // namespace tavik
