// One interface over every kind of foreign table the indexer reads: Access
// databases, Excel workbooks (.xls and .xlsx) and directories of dBASE, FoxPro
// or Paradox tables. Index creation lists tables through it, table indexing
// walks their rows, and the phrase search reopens one field of one row; all
// three see the same tables, the same field ordinals and the same row order.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "common/result.h"

namespace tavik {

// Field type codes. Only text and memo fields hold words; the others are named
// so that a caller can tell them apart when it logs or tests.
inline constexpr int kFieldBoolean = 1;
inline constexpr int kFieldByte = 2;
inline constexpr int kFieldInteger = 3;
inline constexpr int kFieldLong = 4;
inline constexpr int kFieldCurrency = 5;
inline constexpr int kFieldSingle = 6;
inline constexpr int kFieldDouble = 7;
inline constexpr int kFieldDate = 8;
inline constexpr int kFieldBinary = 9;
inline constexpr int kFieldText = 10;
inline constexpr int kFieldLongBinary = 11;
inline constexpr int kFieldMemo = 12;
inline constexpr int kFieldGuid = 15;
inline constexpr int kFieldDecimal = 20;
inline constexpr int kFieldOther = 0;  // a type with no equivalent (complex Access columns)

struct FieldDef {
  QString name;
  int type = kFieldOther;
  bool HoldsText() const { return type == kFieldText || type == kFieldMemo; }
};

struct TableDef {
  QString name;
  // System tables (Access MSys* and objects flagged as system) are never indexed.
  bool system = false;
  // The latest modification time of the files that hold the table (the table
  // file and its memo file, the database or the workbook), local time. Data
  // edits move it forward, so a changed table is indexed again.
  QDateTime lastUpdated;
};

// A forward-only walk over the rows of one table, in the one order every
// opening of the table yields. Modelled on an iterator with a sticky status:
// Next() returns false at the end and on failure, and status() tells the two
// apart. Once failed, a cursor stays failed.
class TableCursor {
 public:
  virtual ~TableCursor() = default;
  TableCursor(const TableCursor&) = delete;
  TableCursor& operator=(const TableCursor&) = delete;

  // The table's fields in definition order; the ordinal is the index into this
  // list. For a sheet, field N is column N counted from column A (so the first
  // call may scan the sheet once). Empty when the scan failed (see status()).
  virtual const std::vector<FieldDef>& Fields() = 0;

  // Moves to the next row; the first call moves to the first row.
  bool Next();

  // Moves forward until the current row is `record` (0-based), as if Next()
  // had been called record + 1 times from the start. False when the table has
  // fewer rows, when the cursor is already past that row, or on failure.
  bool MoveTo(qint64 record);

  // The current row's value of one field as text, decoded from the table's
  // code page and put in Unicode normalization form C (so text stored with
  // decomposed or compatibility-equivalent accents compares equal to typed
  // text). nullopt for a null value, for a field that holds no text (numbers,
  // dates, yes/no, binary; and number or date cells of a sheet), for an
  // ordinal out of range, and when the value could not be read (then
  // status() says why and the cursor has failed).
  std::optional<QString> FieldText(int ordinal);

  // 0-based position of the current row; -1 before the first Next().
  qint64 Position() const { return m_position; }
  const Status& status() const { return m_status; }

 protected:
  TableCursor() = default;
  // Reads the next row into the cursor; false at the end or on failure.
  virtual bool ReadNext() = 0;
  // The stored text of a field of the current row, as FieldText describes.
  virtual std::optional<QString> StoredText(int ordinal) = 0;
  // Skips `count` rows; formats with direct access override it.
  virtual bool Skip(qint64 count);
  // Records the first failure and returns false, for `return Fail(...)`.
  bool Fail(Status status);
  bool Failed() const { return !m_status.ok(); }

 private:
  qint64 m_position = -1;
  Status m_status;
};

// An opened database: an Access file, a workbook, or a directory of tables.
// Owns its library handles; cursors it opens must not outlive it.
class TableDatabase {
 public:
  virtual ~TableDatabase() = default;
  TableDatabase(const TableDatabase&) = delete;
  TableDatabase& operator=(const TableDatabase&) = delete;

  // The path it was opened with (a directory path ends in "/").
  const QString& Path() const { return m_path; }
  // Its tables in a stable order: Access catalog order, workbook sheet order,
  // or table names sorted for a directory.
  const std::vector<TableDef>& Tables() const { return m_tables; }
  // The table of that name: exact match first, then ignoring letter case.
  const TableDef* FindTable(const QString& name) const;

  // Opens a cursor over a table's rows; NotFound for an unknown name, Corrupt
  // with the reason when the table cannot be read.
  virtual Result<std::unique_ptr<TableCursor>> OpenTable(const QString& name) = 0;

  // The number of rows a cursor on the table yields, by walking it.
  Result<qint64> CountRecords(const QString& name);

 protected:
  explicit TableDatabase(QString path) : m_path(std::move(path)) {}
  std::vector<TableDef> m_tables;

 private:
  QString m_path;
};

// Connect strings. Access databases are opened with an empty one, workbooks
// (.xls and .xlsx alike) with kExcelConnect, and directories with one of the
// ISAM strings: the dBASE and FoxPro ones read the directory's .dbf tables,
// the Paradox ones its .db tables.
inline constexpr char kExcelConnect[] = "Excel 8.0; HDR=NO;";
// The ISAM connect strings in the order index creation and the phrase search
// try them.
const QStringList& IsamConnectStrings();

// Opens a database read-only. The connect string picks the kind (see above);
// an unknown connect string is Invalid. Access and workbook files are also
// recognised by their content, so a .xls that is really a zip workbook opens.
Result<std::unique_ptr<TableDatabase>> OpenDatabase(const QString& path, const QString& connect);

// Whether any of the database's tables other than system tables reads to its
// end. A directory is a database of an ISAM type when one of its tables is:
// a broken table must not hide the good ones beside it.
bool ReadsAnyTable(TableDatabase& database);

// A directory of dBASE, FoxPro or Paradox tables, opened as the first ISAM
// type (in IsamConnectStrings order) for which ReadsAnyTable holds, with that
// type's connect string. Indexing, the phrase search and the viewer all open
// directories this way, so they agree on the tables a directory holds.
struct TableDirectory {
  QString connect;
  std::unique_ptr<TableDatabase> database;
};
// NotFound when no type reads a table of dir.
Result<TableDirectory> OpenTableDirectory(const QString& dir);

// The files that hold a table's rows, for what can be asked of a file (its
// size, its time): for a directory (ending in "/") the table's own file and its
// memo file when there is one, the dBASE/FoxPro .dbf before the Paradox .db as
// the ISAM types are tried; for an Access database or a workbook the file
// itself. Only files that exist are listed.
QStringList TableFiles(const QString& database, const QString& table);

// The text of one field of one row, reopening the table and moving to the row
// (what the phrase search and the viewer need). A null or non-text value gives
// "". Fails with the reason when the table, row or field is not there.
Result<QString> ReadFieldText(TableDatabase& database, const QString& table, int field, qint64 record);

}  // namespace tavik
