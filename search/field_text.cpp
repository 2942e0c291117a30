// Field lookups through the table readers. This file alone sees the readers'
// classes; the word index's store classes stay out of it.
#include "search/field_text.h"

#include <map>

#include "indexer/tables/table_reader.h"
#include "search/search_messages.h"

namespace tavik {

struct FieldTextReader::Impl {
  // Per database path: the opened database, or null when no table type reads it.
  std::map<QString, std::unique_ptr<TableDatabase>> open;

  // The connect string is chosen as index creation chose it for the path.
  static Result<std::unique_ptr<TableDatabase>> Open(const QString& path) {
    if (path.contains(QLatin1String(".xls"))) return OpenDatabase(path, QLatin1String(kExcelConnect));
    if (path.contains(QLatin1String(".mdb")) || path.contains(QLatin1String(".accdb")))
      return OpenDatabase(path, QString());
    Result<TableDirectory> directory = OpenTableDirectory(path);
    if (!directory) return std::unique_ptr<TableDatabase>();
    return std::move(directory->database);
  }
};

FieldTextReader::FieldTextReader(LogSink& log) : m_impl(std::make_unique<Impl>()), m_log(log) {}
FieldTextReader::~FieldTextReader() = default;

TableDatabase* FieldTextReader::Database(const QString& database) {
  auto it = m_impl->open.find(database);
  if (it == m_impl->open.end()) {
    Result<std::unique_ptr<TableDatabase>> opened = Impl::Open(database);
    if (!opened) {
      m_log.LogMessage(kFieldLookupFailed, kOutputLog);
      return nullptr;
    }
    it = m_impl->open.emplace(database, std::move(*opened)).first;
  }
  return it->second.get();
}

QString FieldTextReader::GetFieldText(const QString& database, const QString& table, int fieldId,
                                      qint64 recordId) {
  TableDatabase* db = Database(database);
  if (!db) return QString();
  Result<QString> text = ReadFieldText(*db, table, fieldId, recordId);
  if (!text) {
    m_log.LogMessage(kFieldLookupFailed, kOutputLog);
    return QString();
  }
  return *text;
}

std::vector<RecordField> FieldTextReader::GetRecordFields(const QString& database, const QString& table,
                                                          qint64 recordId) {
  TableDatabase* db = Database(database);
  if (!db) return {};
  std::vector<RecordField> row;
  auto cursor = db->OpenTable(table);
  if (cursor && recordId >= 0) {
    TableCursor& c = **cursor;
    // The fields first: a sheet finds its columns by a scan from the top.
    const std::vector<FieldDef> fields = c.Fields();
    if (!c.MoveTo(recordId)) {
      m_log.LogMessage(kFieldLookupFailed, kOutputLog);
      return {};
    }
    for (size_t i = 0; i < fields.size() && c.status().ok(); ++i)
      row.push_back({fields[i].name, c.FieldText(int(i))});
    if (c.status().ok()) return row;
  }
  m_log.LogMessage(kFieldLookupFailed, kOutputLog);
  return {};
}

QString GetFieldText(const QString& database, const QString& table, int fieldId, qint64 recordId,
                     LogSink& log) {
  FieldTextReader reader(log);
  return reader.GetFieldText(database, table, fieldId, recordId);
}

std::vector<RecordField> GetRecordFields(const QString& database, const QString& table, qint64 recordId,
                                         LogSink& log) {
  FieldTextReader reader(log);
  return reader.GetRecordFields(database, table, recordId);
}

}  // namespace tavik
