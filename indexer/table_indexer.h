// Table indexing: every index word of every text or memo field of one table, at
// (table source, field ordinal, row position). The table source is the database
// file's path (Access, workbooks) or the directory (dBASE, Paradox, FoxPro) with
// the table's name. Tables of any size are indexed in full.
//
// This header brings in the table readers; a file that also needs the word index
// must leave table work to index_creation.h (the two define different classes of
// the same name).
#pragma once

#include <QDateTime>
#include <QString>

#include "indexer/index_context.h"
#include "indexer/tables/table_reader.h"

namespace tavik {

inline const QString kFailedToProcessTable = QStringLiteral("ERROR: Failed to process table.");

class TableIndexer {
 public:
  explicit TableIndexer(IndexContext& context) : m_ctx(context) {}

  // Logs "<counter>. Processing DB=<base> ; Table=<table>", then indexes the
  // table unless it is empty, cannot be counted, or IndexBusy was cleared.
  // base is the database file's name without extension, or an ISAM connect string.
  void IndexTable(qint64 counter, TableDatabase& database, const QString& dir, const QString& base,
                  const QString& table, const QString& ext);
  // The number of rows, -1 when the table cannot be read to its end.
  qint64 CountTableRecords(TableDatabase& database, const QString& table);
  // Indexes the table's words when its source is not up to date. True when done
  // (also after an abort, which leaves the table to be indexed again next time).
  bool IndexTableWords(TableDatabase& database, const QString& table, const QString& dir, const QString& base,
                       const QString& ext, int fieldCount);
  // The table definition's LastUpdated, or the zero date when there is no such table.
  static QDateTime TableLastUpdated(const TableDatabase& database, const QString& table);
  // The field's value in upper case; "0" for a null or non-text value.
  static QString FieldText(TableCursor& rows, int field);

 private:
  bool IndexRows(TableDatabase& database, const QString& table, const QString& source, int fieldCount,
                 std::unique_ptr<TableCursor> rows, qint64 recordCount);

  IndexContext& m_ctx;
};

}  // namespace tavik
