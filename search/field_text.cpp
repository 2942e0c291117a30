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

QString FieldTextReader::GetFieldText(const QString& database, const QString& table, int fieldId,
                                      qint64 recordId) {
  auto it = m_impl->open.find(database);
  if (it == m_impl->open.end()) {
    Result<std::unique_ptr<TableDatabase>> opened = Impl::Open(database);
    if (!opened) {
      m_log.LogMessage(kFieldLookupFailed, kOutputLog);
      return QString();
    }
    it = m_impl->open.emplace(database, std::move(*opened)).first;
  }
  if (!it->second) return QString();
  Result<QString> text = ReadFieldText(*it->second, table, fieldId, recordId);
  if (!text) {
    m_log.LogMessage(kFieldLookupFailed, kOutputLog);
    return QString();
  }
  return *text;
}

QString GetFieldText(const QString& database, const QString& table, int fieldId, qint64 recordId,
                     LogSink& log) {
  FieldTextReader reader(log);
  return reader.GetFieldText(database, table, fieldId, recordId);
}

}  // namespace tavik
