// Access databases (.mdb, and .accdb where the library reads it) through
// mdbtools' libmdb. Rows are fetched without binding, so the library converts
// nothing; the cursor turns only the fields asked for into text, and follows
// memo page chains itself with a bound on length and a guard against loops.
// Each cursor has its own library handle: libmdb keeps the current page in the
// handle, so two cursors sharing one would read each other's rows.
#include <glib.h>

#include "indexer/tables/library_output.h"
#include "indexer/tables/readers_p.h"
// glib must come first: the library header uses its types without including it.
#include <mdbtools.h>

#include <QByteArray>
#include <QFileInfo>
#include <cstring>
#include <set>

#include "common/native_files.h"
#include "common/paths.h"

namespace tavik {

namespace {

// Longest memo the format can describe (its length field has 24 bits).
constexpr quint32 kMaxMemoBytes = 0x00FFFFFF;
constexpr int kMemoOverhead = 12;

struct MdbCloser {
  void operator()(MdbHandle* h) const {
    if (h) mdb_close(h);
  }
};
using MdbPtr = std::unique_ptr<MdbHandle, MdbCloser>;

struct TableDefFree {
  void operator()(MdbTableDef* t) const {
    if (t) mdb_free_tabledef(t);
  }
};
using TableDefPtr = std::unique_ptr<MdbTableDef, TableDefFree>;

int FieldTypeOf(int mdbType) {
  switch (mdbType) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_DATETIME:
    case MDB_BINARY:
    case MDB_TEXT:
    case MDB_OLE:
    case MDB_MEMO:
    case MDB_REPID:
      return mdbType;  // the library numbers these like the field type codes
    case MDB_NUMERIC:
      return kFieldDecimal;
    default:
      return kFieldOther;
  }
}

// A table definition the library can walk: its columns read, and its page
// usage map present (the library dereferences a missing one while fetching).
bool Walkable(MdbTableDef* table) {
  return table && mdb_read_columns(table) && table->columns->len == table->num_cols && table->usage_map &&
         table->map_sz >= 1;
}

bool IsSystemTable(const MdbCatalogEntry& e) {
  return (static_cast<quint32>(e.flags) & 0x80000002u) != 0 || QByteArray(e.object_name).startsWith("MSys");
}

// A long value (memo, OLE, property blob) of the current row, whose 12-byte
// header at `start` of the handle's page says where it is: inline, in one row
// of another page, or in a chain of rows across pages. The chain is followed
// at most once per row and never past the length the header states.
bool ReadLongValue(MdbHandle* mdb, int start, int size, QByteArray* out, QString* why) {
  if (size < kMemoOverhead) return true;
  unsigned char* page = mdb->pg_buf;
  const quint32 header = static_cast<quint32>(mdb_get_int32(page, start));
  if (header & 0x80000000u) {
    out->append(reinterpret_cast<const char*>(page) + start + kMemoOverhead, size - kMemoOverhead);
    return true;
  }
  qint32 pgRow = static_cast<qint32>(mdb_get_int32(page, start + 4));
  LibraryOutput quiet;
  const bool singlePage = header & 0x40000000u;
  if (!singlePage && (header & 0xFF000000u)) {
    *why = QStringLiteral("unknown kind of long value");
    return false;
  }
  const quint32 length = header & kMaxMemoBytes;
  std::set<qint32> seen;
  while (pgRow != 0) {
    if (!seen.insert(pgRow).second) {
      *why = QStringLiteral("its page chain loops");
      return false;
    }
    void* buf = nullptr;
    int rowStart = 0;
    size_t rowLen = 0;
    const size_t skip = singlePage ? 0 : 4;  // chained rows start with the next row's address
    if (mdb_find_pg_row(mdb, pgRow, &buf, &rowStart, &rowLen) != 0 || rowLen < skip) {
      *why = QStringLiteral("a page of it cannot be read");
      return false;
    }
    const auto* row = static_cast<unsigned char*>(buf) + rowStart;
    out->append(reinterpret_cast<const char*>(row) + skip, static_cast<qsizetype>(rowLen - skip));
    if (singlePage || static_cast<quint32>(out->size()) >= length) break;
    pgRow = static_cast<qint32>(mdb_get_int32(const_cast<unsigned char*>(row), 0));
  }
  if (!singlePage && static_cast<quint32>(out->size()) > length) out->truncate(length);
  return true;
}

quint32 Le16(QByteArrayView b, qsizetype at) { return quint8(b[at]) | (quint32(quint8(b[at + 1])) << 8); }
quint32 Le32(QByteArrayView b, qsizetype at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }

// The library parses every object's property blob while it reads the catalog
// and loops for ever on a record of length 0 or reads past a short one. The
// same walk here, refusing what the library would choke on.
bool PropertiesAreSound(QByteArrayView kkd) {
  if (kkd.size() < 4 || !(kkd.startsWith("KKD") || kkd.startsWith("MR2")) || kkd[3] != '\0')
    return true;  // the library gives up on these by itself
  qint64 names = -1;
  for (qsizetype pos = 4; pos < kkd.size();) {
    if (pos + 6 > kkd.size()) return false;
    const quint32 length = Le32(kkd, pos);
    const quint32 type = Le16(kkd, pos + 4);
    if (length < 6 || pos + qsizetype(length) > kkd.size()) return false;
    const QByteArrayView chunk = kkd.sliced(pos + 6, length - 6);
    if (type == 0x80) {
      names = 0;
      for (qsizetype p = 0; p < chunk.size(); ++names) {
        if (p + 2 > chunk.size()) return false;
        p += 2 + Le16(chunk, p);
        if (p > chunk.size()) return false;
      }
    } else if (type <= 2 && names >= 0) {
      if (chunk.size() < 6) return false;
      qsizetype p = 6 + Le16(chunk, 4);
      if (p > chunk.size()) return false;
      while (p < chunk.size()) {
        if (p + 8 > chunk.size()) return false;
        if (Le16(chunk, p + 4) >= names || p + 8 + qsizetype(Le16(chunk, p + 6)) > chunk.size()) break;
        const quint32 record = Le16(chunk, p);
        if (record == 0) return false;
        p += record;
      }
    }
    pos += length;
  }
  return true;
}

// Reads the catalog table's property blobs before the library does.
Status CheckCatalogProperties(MdbHandle* mdb, const QString& path) {
  MdbCatalogEntry entry{};
  entry.mdb = mdb;
  std::strcpy(entry.object_name, "MSysObjects");
  entry.object_type = MDB_TABLE;
  entry.table_pg = 2;
  TableDefPtr table(mdb_read_table(&entry));
  if (!Walkable(table.get()))
    return CorruptStatus(path, QStringLiteral("the catalog of tables cannot be read"));
  int props = -1;
  for (guint i = 0; i < table->num_cols; ++i) {
    const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
    if (g_ascii_strcasecmp(col->name, "LvProp") == 0) props = int(i);
  }
  if (props < 0) return Status::Ok();
  mdb_rewind_table(table.get());
  while (mdb_fetch_row(table.get())) {
    const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, props));
    if (col->cur_value_len < kMemoOverhead) continue;
    if (col->cur_value_start < 0 || col->cur_value_start + col->cur_value_len > mdb->fmt->pg_size)
      return CorruptStatus(path, QStringLiteral("an object's properties lie outside their page"));
    QByteArray kkd;
    QString why;
    if (!ReadLongValue(mdb, col->cur_value_start, col->cur_value_len, &kkd, &why))
      return CorruptStatus(path, QStringLiteral("an object's properties cannot be read: ") + why);
    if (!PropertiesAreSound(kkd))
      return CorruptStatus(path, QStringLiteral("an object's properties are malformed"));
  }
  return Status::Ok();
}

// Opens the file and reads its catalog; the library accepts some junk in
// mdb_open, so a file counts as a database only when its catalog reads.
Result<MdbPtr> OpenHandle(const QString& path) {
  const PathFacts info = StatPath(path);
  if (!info.isFile) return Status::Error(ErrorKind::NotFound, path + QStringLiteral(": no such file"));
  if (info.size == 0) return CorruptStatus(path, QStringLiteral("the file is empty"));
  LibraryOutput out;
  const QByteArray name = PathBytes(path);
  MdbPtr mdb(mdb_open(name.constData(), MDB_NOFLAGS));
  if (!mdb) {
    const QString said = out.Text();
    return CorruptStatus(path,
                         QStringLiteral("not an Access database") +
                             (said.isEmpty() ? QString() : QStringLiteral(" (") + said + QLatin1Char(')')));
  }
  if (Status s = CheckCatalogProperties(mdb.get(), path); !s.ok()) return s;
  if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) {
    const QString said = out.Text();
    return CorruptStatus(path,
                         QStringLiteral("the catalog of tables cannot be read") +
                             (said.isEmpty() ? QString() : QStringLiteral(" (") + said + QLatin1Char(')')));
  }
  return mdb;
}

class AccessCursor final : public TableCursor {
 public:
  AccessCursor(QString where, MdbPtr mdb, TableDefPtr table, std::vector<FieldDef> fields)
      : m_where(std::move(where)),
        m_mdb(std::move(mdb)),
        m_table(std::move(table)),
        m_fields(std::move(fields)) {
    mdb_rewind_table(m_table.get());
  }

  const std::vector<FieldDef>& Fields() override { return m_fields; }

  std::optional<QString> StoredText(int ordinal) override {
    if (Failed() || Position() < 0 || ordinal < 0 || ordinal >= static_cast<int>(m_fields.size())) return {};
    const int type = m_fields[ordinal].type;
    if (type != kFieldText && type != kFieldMemo) return {};
    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, ordinal));
    const int start = col->cur_value_start;
    const int len = col->cur_value_len;
    if (len <= 0) return {};
    if (start < 0 || start + len > m_mdb->fmt->pg_size) {
      Fail(CorruptStatus(
          m_where, QStringLiteral("field %1 of row %2 lies outside its page").arg(ordinal).arg(Position())));
      return {};
    }
    const char* value = reinterpret_cast<const char*>(m_mdb->pg_buf) + start;
    if (type == kFieldText) return ToText(value, len);
    QByteArray memo;
    if (!ReadMemo(start, len, ordinal, &memo)) return {};
    return ToText(memo.constData(), memo.size());
  }

 protected:
  bool ReadNext() override {
    LibraryOutput out;
    if (mdb_fetch_row(m_table.get())) return true;
    const QString said = out.Text();
    if (!said.isEmpty()) return Fail(CorruptStatus(m_where, said));
    return false;
  }

 private:
  // Stored text (compressed or plain UCS-2 in newer files, the code page in
  // Jet 3 files) to UTF-8 by the library, then to QString.
  QString ToText(const char* bytes, qsizetype size) {
    QByteArray out(size * 3 + 8, Qt::Uninitialized);
    const int n = mdb_unicode2ascii(m_mdb.get(), bytes, static_cast<size_t>(size), out.data(),
                                    static_cast<size_t>(out.size()));
    return QString::fromUtf8(out.constData(), qBound(0, n, static_cast<int>(out.size())));
  }

  bool ReadMemo(int start, int size, int ordinal, QByteArray* memo) {
    QString why;
    if (ReadLongValue(m_mdb.get(), start, size, memo, &why)) return true;
    return Fail(CorruptStatus(
        m_where, QStringLiteral("memo field %1 of row %2: %3").arg(ordinal).arg(Position()).arg(why)));
  }

  QString m_where;
  MdbPtr m_mdb;
  TableDefPtr m_table;
  std::vector<FieldDef> m_fields;
};

class AccessDatabase final : public TableDatabase {
 public:
  AccessDatabase(const QString& path, MdbPtr mdb) : TableDatabase(path), m_mdb(std::move(mdb)) {
    const QDateTime updated = LatestModification({path});
    for (guint i = 0; i < m_mdb->catalog->len; ++i) {
      const auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_mdb->catalog, i));
      if (e->object_type != MDB_TABLE) continue;
      m_tables.push_back({QString::fromUtf8(e->object_name), IsSystemTable(*e), updated});
    }
  }

  Result<std::unique_ptr<TableCursor>> OpenTable(const QString& name) override {
    const TableDef* def = FindTable(name);
    const QString where = Path() + QStringLiteral(": table ") + name;
    if (!def) return Status::Error(ErrorKind::NotFound, where + QStringLiteral(": no such table"));
    auto handle = OpenHandle(Path());
    if (!handle) return handle.status();
    MdbPtr mdb = std::move(*handle);
    LibraryOutput out;
    MdbCatalogEntry* entry = FindEntry(mdb.get(), def->name);
    if (!entry) return CorruptStatus(where, QStringLiteral("the table vanished from the catalog"));
    TableDefPtr table(mdb_read_table(entry));
    if (!Walkable(table.get())) {
      const QString said = out.Text();
      return CorruptStatus(where,
                           QStringLiteral("its definition cannot be read") +
                               (said.isEmpty() ? QString() : QStringLiteral(" (") + said + QLatin1Char(')')));
    }
    std::vector<FieldDef> fields;
    for (guint i = 0; i < table->num_cols; ++i) {
      const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
      fields.push_back({QString::fromUtf8(col->name), FieldTypeOf(col->col_type)});
    }
    return std::unique_ptr<TableCursor>(
        std::make_unique<AccessCursor>(where, std::move(mdb), std::move(table), std::move(fields)));
  }

 private:
  static MdbCatalogEntry* FindEntry(MdbHandle* mdb, const QString& name) {
    const QByteArray wanted = name.toUtf8();
    for (guint i = 0; i < mdb->catalog->len; ++i) {
      auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
      if (e->object_type == MDB_TABLE && wanted == e->object_name) return e;
    }
    return nullptr;
  }

  MdbPtr m_mdb;
};

}  // namespace

Result<std::unique_ptr<TableDatabase>> OpenAccessDatabase(const QString& path) {
  auto mdb = OpenHandle(path);
  if (!mdb) return mdb.status();
  return std::unique_ptr<TableDatabase>(std::make_unique<AccessDatabase>(path, std::move(*mdb)));
}

}  // namespace tavik
