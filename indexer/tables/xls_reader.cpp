// Excel 97-2003 (and older BIFF) workbooks through FreeXL. Each worksheet is a
// table; field N is column N counted from column A and row R the sheet's row R
// counted from its first row, so a location names one cell. Only text cells
// are read as text, formula cells by the text they last computed, which the
// library does not read (biff_formulas_p.h). The library loads every cell at
// open, so the file is checked first (biff_preflight) to keep that load bounded.
#include <freexl.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "common/native_files.h"
#include "common/paths.h"
#include "indexer/tables/biff_formulas_p.h"
#include "indexer/tables/biff_preflight.h"
#include "indexer/tables/compound_file_p.h"
#include "indexer/tables/readers_p.h"

namespace tavik {

namespace {

// Cells the library may hold for one workbook (16 bytes each): one full
// BIFF8 sheet.
constexpr quint64 kMaxCells = 65536ull * 256ull;

QString FreeXlError(int rc) {
  switch (rc) {
    case FREEXL_FILE_NOT_FOUND:
      return QStringLiteral("cannot be opened");
    case FREEXL_INSUFFICIENT_MEMORY:
      return QStringLiteral("too large to load");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
      return QStringLiteral("not an Excel workbook");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
      return QStringLiteral("holds no workbook stream");
    case FREEXL_UNSUPPORTED_CHARSET:
      return QStringLiteral("uses an unsupported code page");
    case FREEXL_INVALID_CHARACTER:
      return QStringLiteral("holds text that cannot be decoded");
    case FREEXL_CRAFTED_FILE:
      return QStringLiteral("is malformed (rejected as crafted)");
    default:
      return QStringLiteral("is damaged (reader error %1)").arg(rc);
  }
}

struct Workbook {
  const void* handle = nullptr;
  ~Workbook() {
    if (handle) freexl_close(handle);
  }
};

bool IsText(const FreeXL_CellValue& v) {
  return (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT) && v.value.text_value;
}

FreeXL_CellValue Cell(const void* handle, unsigned row, unsigned column) {
  FreeXL_CellValue v{};
  v.type = FREEXL_CELL_NULL;
  if (freexl_get_cell_value(handle, row, static_cast<unsigned short>(column), &v) != FREEXL_OK)
    v.type = FREEXL_CELL_NULL;
  return v;
}

using FormulaTexts = QHash<quint64, QString>;

class XlsCursor final : public TableCursor {
 public:
  XlsCursor(QString where, std::shared_ptr<Workbook> book, unsigned sheet, qint64 rows,
            std::vector<FieldDef> fields, std::shared_ptr<const FormulaTexts> formulas)
      : m_where(std::move(where)),
        m_book(std::move(book)),
        m_sheet(sheet),
        m_rows(rows),
        m_fields(std::move(fields)),
        m_formulas(std::move(formulas)) {}

  const std::vector<FieldDef>& Fields() override { return m_fields; }

  std::optional<QString> StoredText(int ordinal) override {
    if (Failed() || Position() < 0 || ordinal < 0 || ordinal >= int(m_fields.size())) return {};
    // Cursors of one workbook share the library handle; each selects its
    // sheet before it reads.
    const int rc = freexl_select_active_worksheet(m_book->handle, static_cast<unsigned short>(m_sheet));
    if (rc != FREEXL_OK) {
      Fail(CorruptStatus(m_where, FreeXlError(rc)));
      return {};
    }
    const FreeXL_CellValue v =
        Cell(m_book->handle, static_cast<unsigned>(m_row), static_cast<unsigned>(ordinal));
    if (IsText(v)) return QString::fromUtf8(v.value.text_value);
    const auto formula = m_formulas->constFind(FormulaCellKey(quint32(m_row), quint32(ordinal)));
    if (formula != m_formulas->constEnd()) return *formula;
    return {};
  }

 protected:
  bool ReadNext() override { return ++m_row < m_rows; }
  bool Skip(qint64 count) override {
    m_row = qMin<qint64>(m_row + count, m_rows);
    return m_row < m_rows;
  }

 private:
  QString m_where;
  std::shared_ptr<Workbook> m_book;
  unsigned m_sheet;
  qint64 m_rows;
  std::vector<FieldDef> m_fields;
  std::shared_ptr<const FormulaTexts> m_formulas;
  qint64 m_row = -1;
};

class XlsWorkbook final : public TableDatabase {
 public:
  // formulas: each sheet's formula texts, in sheet order.
  XlsWorkbook(const QString& path, std::shared_ptr<Workbook> book, std::vector<TableDef> sheets,
              std::vector<std::shared_ptr<const FormulaTexts>> formulas)
      : TableDatabase(path), m_book(std::move(book)), m_formulas(std::move(formulas)) {
    m_tables = std::move(sheets);
  }

  Result<std::unique_ptr<TableCursor>> OpenTable(const QString& name) override {
    const QString where = Path() + QStringLiteral(": sheet ") + name;
    const TableDef* def = FindTable(name);
    if (!def) return Status::Error(ErrorKind::NotFound, where + QStringLiteral(": no such sheet"));
    const auto index = static_cast<unsigned>(def - m_tables.data());
    int rc = freexl_select_active_worksheet(m_book->handle, static_cast<unsigned short>(index));
    unsigned rows = 0;
    unsigned short columns = 0;
    if (rc == FREEXL_OK) rc = freexl_worksheet_dimensions(m_book->handle, &rows, &columns);
    if (rc != FREEXL_OK) return CorruptStatus(where, FreeXlError(rc));
    // The declared dimensions may take in formatted but empty cells; the
    // table ends at the last row and column holding a value. A column is a
    // text field when any of its cells holds text, a formula's text included.
    qint64 lastRow = -1;
    std::vector<bool> text(columns, false);
    int lastColumn = -1;
    for (unsigned r = 0; r < rows; ++r) {
      for (unsigned c = 0; c < columns; ++c) {
        const FreeXL_CellValue v = Cell(m_book->handle, r, c);
        if (v.type == FREEXL_CELL_NULL) continue;
        lastRow = r;
        lastColumn = qMax(lastColumn, int(c));
        if (IsText(v)) text[c] = true;
      }
    }
    const std::shared_ptr<const FormulaTexts>& formulas = m_formulas[index];
    for (auto it = formulas->constBegin(); it != formulas->constEnd(); ++it) {
      const quint64 r = it.key() >> 32;
      const quint64 c = it.key() & 0xFFFFFFFFu;
      if (r >= rows || c >= columns) continue;  // outside the sheet the library reads
      lastRow = qMax<qint64>(lastRow, qint64(r));
      lastColumn = qMax(lastColumn, int(c));
      text[c] = true;
    }
    std::vector<FieldDef> fields;
    for (int c = 0; c <= lastColumn; ++c)
      fields.push_back({QStringLiteral("F%1").arg(c + 1), text[c] ? kFieldText : kFieldDouble});
    return std::unique_ptr<TableCursor>(
        std::make_unique<XlsCursor>(where, m_book, index, lastRow + 1, std::move(fields), formulas));
  }

 private:
  std::shared_ptr<Workbook> m_book;
  std::vector<std::shared_ptr<const FormulaTexts>> m_formulas;
};

// Each sheet's formula texts, found by the sheet's name; by position when the
// names do not meet but the sheets are as many (a name the library decoded
// otherwise).
std::vector<std::shared_ptr<const FormulaTexts>> FormulasBySheet(const std::vector<TableDef>& sheets,
                                                                 std::vector<FormulaSheet> found) {
  std::vector<std::shared_ptr<const FormulaTexts>> out;
  for (size_t i = 0; i < sheets.size(); ++i) {
    FormulaTexts texts;
    auto named = std::find_if(found.begin(), found.end(),
                              [&](const FormulaSheet& f) { return f.name == sheets[i].name; });
    if (named != found.end())
      texts = std::move(named->texts);
    else if (found.size() == sheets.size())
      texts = std::move(found[i].texts);
    out.push_back(std::make_shared<const FormulaTexts>(std::move(texts)));
  }
  return out;
}

}  // namespace

Result<std::unique_ptr<TableDatabase>> OpenXlsWorkbook(const QString& path) {
  if (!IsRegularFile(path))
    return Status::Error(ErrorKind::NotFound, path + QStringLiteral(": no such file"));
  Result<QByteArray> stream = ReadWorkbookStream(path);
  if (!stream) return stream.status();
  if (Status s = CheckBiffStream(path, *stream, kMaxCells); !s.ok()) return s;
  auto book = std::make_shared<Workbook>();
  const QByteArray name = PathBytes(path);
  int rc = freexl_open(name.constData(), &book->handle);
  if (rc != FREEXL_OK) {
    book->handle = nullptr;  // the library frees its handle on failure
    return CorruptStatus(path, FreeXlError(rc));
  }
  unsigned count = 0;
  rc = freexl_get_info(book->handle, FREEXL_BIFF_SHEET_COUNT, &count);
  if (rc != FREEXL_OK) return CorruptStatus(path, FreeXlError(rc));
  unsigned password = 0;
  if (freexl_get_info(book->handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
      password == FREEXL_BIFF_OBFUSCATED)
    return Status::Error(ErrorKind::Unsupported,
                         path + QStringLiteral(": the workbook is protected by a password"));
  const QDateTime updated = LatestModification({path});
  std::vector<TableDef> sheets;
  for (unsigned i = 0; i < count; ++i) {
    const char* sheetName = nullptr;
    rc = freexl_get_worksheet_name(book->handle, static_cast<unsigned short>(i), &sheetName);
    if (rc != FREEXL_OK) return CorruptStatus(path, FreeXlError(rc));
    sheets.push_back({QString::fromUtf8(sheetName ? sheetName : ""), false, updated});
  }
  auto formulas = FormulasBySheet(sheets, ReadFormulaTexts(*stream));
  return std::unique_ptr<TableDatabase>(
      std::make_unique<XlsWorkbook>(path, std::move(book), std::move(sheets), std::move(formulas)));
}

}  // namespace tavik
