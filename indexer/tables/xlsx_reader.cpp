// Excel 2007+ workbooks (.xlsx) read from their zip package. Each worksheet
// is a table; field N is column N counted from column A and row R the sheet's
// row R + 1, so a location names one cell. Text, inline-string and
// string-formula cells are text; numbers, dates, booleans and errors are not.
#include <algorithm>
#include <cstring>

#include "indexer/tables/readers_p.h"
#include "indexer/tables/xlsx_parts_p.h"
#include "indexer/tables/xlsx_sheet_p.h"

namespace tavik {

namespace {

using namespace xlsx;

class XlsxCursor final : public TableCursor {
 public:
  XlsxCursor(QString path, QString part, QString where, std::shared_ptr<const SharedStrings> strings)
      : m_path(std::move(path)),
        m_part(std::move(part)),
        m_where(std::move(where)),
        m_strings(strings),
        m_rows(m_where, strings) {}

  Status Open() { return m_rows.Open(m_path, m_part); }

  // A separate pass over the sheet finds its last column and which columns
  // hold text.
  const std::vector<FieldDef>& Fields() override {
    if (m_fieldsKnown || Failed()) return m_fields;
    m_fieldsKnown = true;
    SheetRows scan(m_where, m_strings);
    Status s = scan.Open(m_path, m_part);
    std::vector<bool> textColumns;
    Row row;
    while (s.ok() && scan.Read(&row, &s)) {
      for (const Cell& c : row.cells) {
        if (!c.present) continue;  // formatting only
        if (c.column >= int(textColumns.size())) textColumns.resize(c.column + 1, false);
        if (c.text) textColumns[c.column] = true;
      }
    }
    if (!s.ok()) {
      Fail(s);
      return m_fields;
    }
    for (size_t c = 0; c < textColumns.size(); ++c)
      m_fields.push_back({QStringLiteral("F%1").arg(c + 1), textColumns[c] ? kFieldText : kFieldDouble});
    return m_fields;
  }

  std::optional<QString> StoredText(int ordinal) override {
    if (Failed() || Position() < 0 || m_current.number != m_row + 1) return {};
    const auto it = std::lower_bound(m_current.cells.begin(), m_current.cells.end(), ordinal,
                                     [](const Cell& c, int col) { return c.column < col; });
    if (it == m_current.cells.end() || it->column != ordinal || !it->text) return {};
    return it->value;
  }

 protected:
  // Rows the sheet leaves out (no <row> element) are empty rows in between.
  bool ReadNext() override {
    ++m_row;
    if (!m_havePending && !m_ended) {
      Status s;
      if (m_rows.Read(&m_pending, &s)) {
        m_havePending = true;
      } else {
        m_ended = true;
        if (!s.ok()) return Fail(s);
      }
    }
    if (!m_havePending) return false;
    if (m_pending.number == m_row + 1) {
      m_current = std::move(m_pending);
      m_havePending = false;
    } else {
      m_current.number = 0;  // an empty row before the pending one
      m_current.cells.clear();
    }
    return true;
  }

 private:
  QString m_path;
  QString m_part;
  QString m_where;
  std::shared_ptr<const SharedStrings> m_strings;
  SheetRows m_rows;
  Row m_current;
  Row m_pending;
  bool m_havePending = false;
  bool m_ended = false;
  qint64 m_row = -1;  // 0-based row the cursor stands on
  bool m_fieldsKnown = false;
  std::vector<FieldDef> m_fields;
};

class XlsxWorkbook final : public TableDatabase {
 public:
  XlsxWorkbook(const QString& path, std::vector<TableDef> sheets, std::vector<QString> parts,
               std::shared_ptr<const SharedStrings> strings)
      : TableDatabase(path), m_parts(std::move(parts)), m_strings(std::move(strings)) {
    m_tables = std::move(sheets);
  }

  Result<std::unique_ptr<TableCursor>> OpenTable(const QString& name) override {
    const QString where = Path() + QStringLiteral(": sheet ") + name;
    const TableDef* def = FindTable(name);
    if (!def) return Status::Error(ErrorKind::NotFound, where + QStringLiteral(": no such sheet"));
    auto cursor = std::make_unique<XlsxCursor>(Path(), m_parts[def - m_tables.data()], where, m_strings);
    if (Status s = cursor->Open(); !s.ok()) return s;
    return std::unique_ptr<TableCursor>(std::move(cursor));
  }

 private:
  std::vector<QString> m_parts;
  std::shared_ptr<const SharedStrings> m_strings;
};

bool TypeIs(const QString& type, const char* suffix) {
  return type.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

}  // namespace

Result<std::unique_ptr<TableDatabase>> OpenXlsxWorkbook(const QString& path) {
  auto opened = ZipPackage::Open(path);
  if (!opened) return opened.status();
  ZipPackage& zip = **opened;

  // The package relationships name the workbook part.
  QString workbookPart = QStringLiteral("xl/workbook.xml");
  auto rootRels = ReadRelationships(zip, QString());
  if (!rootRels) return rootRels.status();
  for (const auto& [id, rel] : *rootRels)
    if (TypeIs(rel.type, "/officeDocument")) workbookPart = rel.target;
  if (!zip.Has(workbookPart))
    return CorruptStatus(path, QStringLiteral("no workbook part (not an Excel workbook)"));

  pugi::xml_document workbook;
  if (Status s = ParseSmallXml(zip, workbookPart, &workbook); !s.ok()) return s;
  auto rels = ReadRelationships(zip, workbookPart);
  if (!rels) return rels.status();

  QString sharedStringsPart;
  for (const auto& [id, rel] : *rels)
    if (TypeIs(rel.type, "/sharedStrings")) sharedStringsPart = rel.target;
  auto strings = ReadSharedStrings(zip, sharedStringsPart);
  if (!strings) return strings.status();

  const QDateTime updated = LatestModification({path});
  std::vector<TableDef> sheets;
  std::vector<QString> parts;
  const pugi::xml_node sheetList = Child(Child(workbook, "workbook"), "sheets");
  for (pugi::xml_node s = sheetList.first_child(); s; s = s.next_sibling()) {
    if (std::strcmp(LocalName(s), "sheet") != 0) continue;
    const QString id = QString::fromUtf8(AttributeByLocal(s, "id"));
    // Only worksheets are tables; chart and dialog sheets hold no cells.
    for (const auto& [relId, rel] : *rels) {
      if (relId != id || !TypeIs(rel.type, "/worksheet")) continue;
      if (!zip.Has(rel.target))
        return CorruptStatus(path, QStringLiteral("sheet part %1 is missing").arg(rel.target));
      sheets.push_back({QString::fromUtf8(s.attribute("name").value()), false, updated});
      parts.push_back(rel.target);
    }
  }
  return std::unique_ptr<TableDatabase>(
      std::make_unique<XlsxWorkbook>(path, std::move(sheets), std::move(parts), std::move(*strings)));
}

}  // namespace tavik
