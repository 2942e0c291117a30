// The format-independent half of the table interface: connect strings, the
// choice of reader for a path, which type a table directory is opened as and
// which files hold a table, the cursor's position bookkeeping and the
// one-field lookup used by the phrase search.
#include "indexer/tables/table_reader.h"

#include <QFile>
#include <QFileInfo>

#include "common/native_files.h"
#include "common/paths.h"
#include "indexer/tables/readers_p.h"

namespace tavik {

namespace {

// One value per reader family; OpenDatabase maps each to its factory, and Unknown falls through to
// the Invalid error after the switch.
enum class Kind { Access, Excel, Dbase, Paradox, Unknown };

// Trims the string and ignores case, so " paradox 4.x; " picks Paradox. An empty or all-blank
// string means Access. Both kExcelConnect and the input are trimmed before the Excel check. Any
// ISAM string picks Paradox or Dbase; FoxPro strings share the dBASE reader.
Kind KindOfConnect(const QString& connect) {
  const QString c = connect.trimmed();
  if (c.isEmpty()) return Kind::Access;
  if (c.compare(QLatin1String(kExcelConnect).trimmed(), Qt::CaseInsensitive) == 0) return Kind::Excel;
  const QStringList& isam = IsamConnectStrings();
  for (const QString& s : isam) {
    if (c.compare(s, Qt::CaseInsensitive) != 0) continue;
    // The family is read from the list's own spelling, not the caller's, so "PARADOX 3.X;" still
    // picks Paradox.
    return s.startsWith(QLatin1String("Paradox")) ? Kind::Paradox : Kind::Dbase;
  }
  return Kind::Unknown;
}

// The first bytes decide between the two workbook formats: a zip package or
// an OLE compound file (BIFF). Anything else goes to the BIFF reader, which
// reports what is wrong with it.
bool LooksLikeZip(const QString& path) {
  // A file that cannot be opened is not a zip, so it goes to the BIFF reader, which reports the
  // failure.
  QFile f;
  if (!OpenFile(f, path, QIODevice::ReadOnly).ok()) return false;
  return f.read(4) == QByteArray("PK\x03\x04", 4);
}

}  // namespace

// Built once, on first use. The order matters: OpenTableDirectory tries the strings in this order,
// so every dBASE and FoxPro string comes before the Paradox ones.
const QStringList& IsamConnectStrings() {
  static const QStringList kStrings = {
      QStringLiteral("dBASE III;"),   QStringLiteral("dBASE IV;"),    QStringLiteral("dBASE 5.0;"),
      QStringLiteral("Paradox 3.x;"), QStringLiteral("Paradox 4.x;"), QStringLiteral("Paradox 5.x;"),
      QStringLiteral("FoxPro 2.0;"),  QStringLiteral("FoxPro 2.5;"),  QStringLiteral("FoxPro 2.6;"),
  };
  return kStrings;
}

// A failed cursor never reads again. The position advances only on a successful read, so after the
// last row it stays at that row's index.
bool TableCursor::Next() {
  if (Failed()) return false;
  if (!ReadNext()) return false;
  ++m_position;
  return true;
}

// Normalization is done here once for every format, so StoredText overrides return the decoded
// text as stored. A nullopt passes through untouched.
std::optional<QString> TableCursor::FieldText(int ordinal) {
  std::optional<QString> text = StoredText(ordinal);
  if (text) *text = text->normalized(QString::NormalizationForm_C);
  return text;
}

// The default reads each row in turn and stops at the first false. It leaves m_position alone;
// MoveTo adds the skipped count itself.
bool TableCursor::Skip(qint64 count) {
  for (qint64 i = 0; i < count; ++i)
    if (!ReadNext()) return false;
  return true;
}

// From the start (position -1) to record 18: toSkip = 18 - (-1) - 1 = 18 rows (0..17) are skipped,
// the position becomes 17, and Next reads row 18. From 5 to 6 nothing is skipped. A target behind
// the cursor returns false without failing it.
bool TableCursor::MoveTo(qint64 record) {
  if (Failed() || record < 0 || record < m_position) return false;
  if (record == m_position) return true;
  // Land on the row before the target by skipping, then read the target.
  const qint64 toSkip = record - m_position - 1;
  if (toSkip > 0) {
    if (!Skip(toSkip)) return false;
    m_position += toSkip;
  }
  return Next();
}

// Only the first failure is kept, so status() names the original cause rather than a later
// consequence. It always returns false.
bool TableCursor::Fail(Status status) {
  if (m_status.ok()) m_status = std::move(status);
  return false;
}

// Two passes make an exact match win over a case-insensitive one, even one listed earlier. With
// tables "films" then "FILMS", looking up "FILMS" returns the second.
const TableDef* TableDatabase::FindTable(const QString& name) const {
  for (const TableDef& t : m_tables)
    if (t.name == name) return &t;
  for (const TableDef& t : m_tables)
    if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

// A failure partway through returns the cursor's status, never a partial count. An empty table
// gives 0.
Result<qint64> TableDatabase::CountRecords(const QString& name) {
  auto cursor = OpenTable(name);
  if (!cursor) return cursor.status();
  qint64 n = 0;
  while ((*cursor)->Next()) ++n;
  if (!(*cursor)->status().ok()) return (*cursor)->status();
  return n;
}

Result<std::unique_ptr<TableDatabase>> OpenDatabase(const QString& path, const QString& connect) {
  switch (KindOfConnect(connect)) {
    case Kind::Access:
      return OpenAccessDatabase(path);
    case Kind::Excel:
      // The content, not the file suffix, chooses between the two workbook readers.
      if (LooksLikeZip(path)) return OpenXlsxWorkbook(path);
      return OpenXlsWorkbook(path);
    case Kind::Dbase:
      return OpenDbaseDirectory(path);
    case Kind::Paradox:
      return OpenParadoxDirectory(path);
    case Kind::Unknown:
      break;
  }
  return Status::Error(ErrorKind::Invalid,
                       QStringLiteral("%1: unknown connect string \"%2\"").arg(path, connect));
}

// System tables are skipped. A table counts only if a full walk succeeds, and the first such table
// ends the search. A database with no tables gives false.
bool ReadsAnyTable(TableDatabase& database) {
  for (const TableDef& table : database.Tables())
    if (!table.system && database.CountRecords(table.name).ok()) return true;
  return false;
}

// An open that fails is passed over like one that reads nothing. Because the dBASE and FoxPro
// strings come first, a directory with any readable .dbf opens as "dBASE III;" even when it also
// holds Paradox tables.
Result<TableDirectory> OpenTableDirectory(const QString& dir) {
  for (const QString& connect : IsamConnectStrings()) {
    Result<std::unique_ptr<TableDatabase>> opened = OpenDatabase(dir, connect);
    if (opened && ReadsAnyTable(**opened)) return TableDirectory{connect, std::move(*opened)};
  }
  return Status::Error(ErrorKind::NotFound, dir + QStringLiteral(": no table of it can be read"));
}

// For a path that is not a directory, the result is the path itself when it is a regular file,
// else empty. For a directory, .dbf is tried before .db and the first table file found is
// returned, with its memo file after it when one exists.
QStringList TableFiles(const QString& database, const QString& table) {
  const PathFacts info = StatPath(database);
  if (!info.isDirectory) return info.isFile ? QStringList{database} : QStringList();
  const QString dir = WithTrailingSlash(database);
  for (const char* suffix : {"dbf", "db"}) {
    const QString file = TableFileNamed(dir, QLatin1String(suffix), table);
    if (file.isEmpty()) continue;
    const QString memo = MemoFileOf(file);
    return memo.isEmpty() ? QStringList{file} : QStringList{file, memo};
  }
  return {};
}

// Arguments are checked before anything is opened. When MoveTo fails, a failed cursor returns its
// own status (for example Corrupt); otherwise the table is simply shorter, which is NotFound. A
// null or non-text value becomes "" only when the cursor has not failed.
Result<QString> ReadFieldText(TableDatabase& database, const QString& table, int field, qint64 record) {
  if (field < 0 || record < 0)
    return Status::Error(ErrorKind::Invalid, QStringLiteral("%1: table %2: no field %3 of row %4")
                                                 .arg(database.Path(), table)
                                                 .arg(field)
                                                 .arg(record));
  auto cursor = database.OpenTable(table);
  if (!cursor) return cursor.status();
  TableCursor& c = **cursor;
  if (!c.MoveTo(record)) {
    if (!c.status().ok()) return c.status();
    return Status::Error(
        ErrorKind::NotFound,
        QStringLiteral("%1: table %2 has no row %3").arg(database.Path(), table).arg(record));
  }
  std::optional<QString> text = c.FieldText(field);
  if (!c.status().ok()) return c.status();
  return text.value_or(QString());
}

}  // namespace tavik
