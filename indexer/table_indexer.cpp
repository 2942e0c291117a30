// IndexTable and its steps; see table_indexer.h. A table is counted once, and the
// cursor opened for its field count is the one its rows are read from: the
// readers yield the same rows in the same order on every opening, so this is
// the row order the phrase search finds again.
#include "indexer/table_indexer.h"

#include <algorithm>

#include "indexer/document_indexer.h"
#include "indexer/index_progress.h"

namespace tavik {
void TableIndexer::IndexTable(qint64 counter, TableDatabase& database, const QString& dir,
                              const QString& base, const QString& table, const QString& ext) {
  m_ctx.Log(QString::number(counter) + QStringLiteral(". Processing DB=") + base +
            QStringLiteral(" ; Table=") + table);
  // Counting reads the table to its end, so a broken table is found here, before any source row is
  // touched.
  Result<qint64> counted = database.CountRecords(table);
  if (!counted) {
    // Still not indexed, but no longer silent: the reader's reason says what is
    // wrong with the table (a header that lies, a record cut short).
    m_ctx.Log(kFailedToProcessTable);
    m_ctx.Log(QStringLiteral("WARNING: Table ") + table + QStringLiteral(": ") + counted.status().message());
    ++m_ctx.tally.failed;
    return;
  }
  const qint64 count = *counted;
  // An empty table counts as indexed without calling the writer, so no source is recorded for it.
  if (count <= 0) {
    ++m_ctx.tally.indexed;  // read to its end: there is nothing in it
    return;
  }
  Result<std::unique_ptr<TableCursor>> rows = database.OpenTable(table);
  if (!rows) {
    m_ctx.Log(kFailedToProcessTable);
    ++m_ctx.tally.failed;
    return;
  }
  const int fieldCount = static_cast<int>((*rows)->Fields().size());
  if (!(*rows)->status().ok()) {
    m_ctx.Log(kFailedToProcessTable);
    ++m_ctx.tally.failed;
    return;
  }
  // A cleared IndexBusy ends the table silently, with no tally.
  if (!m_ctx.state.IndexBusy) return;
  // With an empty ext, dir already names the source; otherwise the source is the database file,
  // e.g. "C:/db/" + "shop" + ".mdb".
  const QString source = ext.isEmpty() ? dir : dir + base + ext;
  // Passes the cursor and count already obtained, so IndexRows neither reopens nor recounts the
  // table.
  IndexRows(database, table, source, fieldCount, std::move(*rows), count);
}

qint64 TableIndexer::CountTableRecords(TableDatabase& database, const QString& table) {
  Result<qint64> count = database.CountRecords(table);
  return count ? *count : -1;
}

bool TableIndexer::IndexTableWords(TableDatabase& database, const QString& table, const QString& dir,
                                   const QString& base, const QString& ext, int fieldCount) {
  const QString source = ext.isEmpty() ? dir : dir + base + ext;
  // A null cursor and a count of -1 make IndexRows open and count the table itself.
  return IndexRows(database, table, source, fieldCount, nullptr, -1);
}

bool TableIndexer::IndexRows(TableDatabase& database, const QString& table, const QString& source,
                             int fieldCount, std::unique_ptr<TableCursor> rows, qint64 recordCount) {
  IndexWriter& writer = m_ctx.writer;
  LogSink& log = m_ctx.log;
  writer.BeginSource();
  bool changed = false;
  if (!writer.AddOrUpdateSource(source, table, TableLastUpdated(database, table), changed)) {
    m_ctx.Log(kFailedToAddSource);
    ++m_ctx.tally.failed;
    return false;
  }
  // An unchanged source keeps its stored locations and is tallied apart from indexed ones.
  if (!changed) {
    m_ctx.Log(kNoNeedToUpdate);
    ++m_ctx.tally.unchanged;
    return true;
  }
  // Old locations go before any new ones are written, so a changed table keeps only its current
  // words.
  writer.DeleteSourceLocations(source, table);
  const qint64 sourceId = writer.GetSourceId(source, table);
  if (sourceId < 0) {
    m_ctx.Log(kFailedToGetSourceId);
    writer.EndSource(source, table, false);
    ++m_ctx.tally.failed;
    return false;
  }
  log.ProgressStart(kIndexLog);
  log.ProgressShow(ProgressText(1), kIndexLog);

  // Every failure after the source was begun closes it with false, so it is not marked complete.
  auto fail = [&] {
    m_ctx.Log(kFailedToCreateIndex);
    writer.EndSource(source, table, false);
    ++m_ctx.tally.failed;
    return false;
  };
  if (!rows) {
    Result<std::unique_ptr<TableCursor>> opened = database.OpenTable(table);
    if (!opened) return fail();
    rows = std::move(*opened);
  }
  const std::vector<FieldDef>& fields = rows->Fields();
  if (!rows->status().ok()) return fail();
  std::vector<int> indexed;
  for (int f = 0; f < fieldCount && f < static_cast<int>(fields.size()); ++f)
    if (fields[f].HoldsText()) indexed.push_back(f);
  if (recordCount < 0) {
    recordCount = CountTableRecords(database, table);
    if (recordCount < 0) return fail();
  }
  // Progress step is 1% of the rows, rounded half to even and at least 1: 250 rows give 2.5, then
  // 2; 50 rows give 0.5, then 0, raised to 1.
  const qint64 step = std::max<qint64>(1, RoundHalfEven(double(recordCount) / 100.0));

  bool aborted = false;
  qint64 r = 0;
  QStringList words;
  std::vector<int> keys;
  Vocabulary& vocabulary = *m_ctx.vocabulary;
  bool more = rows->Next();
  while (more) {
    // An abort is checked before each row; the source is then closed with false, so it is indexed
    // again next time.
    if (m_ctx.IndexAborted()) {
      aborted = true;
      break;
    }
    for (const int f : indexed) {
      words.clear();
      keys.clear();
      // Each text field of the row is added at (sourceId, field ordinal f, row position r), words
      // with their vocabulary keys.
      NewWordFilter(vocabulary).Take(FieldText(*rows, f), words, keys);
      writer.AddWords(words, keys, vocabulary.serial(), sourceId, f, r);
    }
    ++r;
    if (r % step == 0) log.ProgressShow(ProgressText(RoundHalfEven(double(r) / double(step))), kIndexLog);
    more = rows->Next();
    if (r > recordCount) break;
  }
  // A read error after the last row still fails the whole source, even though rows were already
  // written.
  if (!rows->status().ok()) return fail();
  log.ProgressShow(kProgressCompleted, kIndexLog);
  writer.EndSource(source, table, !aborted);
  // An aborted run returns true but is not tallied as indexed.
  if (!aborted) ++m_ctx.tally.indexed;
  return true;
}

QDateTime TableIndexer::TableLastUpdated(const TableDatabase& database, const QString& table) {
  const TableDef* def = database.FindTable(table);
  // A missing table or an invalid date gives the never-indexed date.
  return def && def->lastUpdated.isValid() ? def->lastUpdated : NeverIndexed();
}

QString TableIndexer::FieldText(TableCursor& rows, int field) {
  const std::optional<QString> text = rows.FieldText(field);
  return text ? text->toUpper() : QStringLiteral("0");
}

}  // namespace tavik
