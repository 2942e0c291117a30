// Access databases (.mdb, and .accdb where the library reads it) through
// mdbtools' libmdb. Rows are fetched without binding, so the library converts
// nothing; the cursor turns only the fields asked for into text, and follows
// memo page chains itself with a bound on length and a guard against loops.
// Each cursor has its own library handle: libmdb keeps the current page in the
// handle, so two cursors sharing one would read each other's rows.
#include "indexer/tables/readers_p.h"

#include "indexer/tables/library_output.h"

#include <glib.h>
// glib must come first: the library header uses its types without including it.
#include <mdbtools.h>

#include <QByteArray>
#include <QFileInfo>

#include <set>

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

bool IsSystemTable(const MdbCatalogEntry& e) {
  return (static_cast<quint32>(e.flags) & 0x80000002u) != 0 ||
         QByteArray(e.object_name).startsWith("MSys");
}

// Opens the file and reads its catalog; the library accepts some junk in
// mdb_open, so a file counts as a database only when its catalog reads.
Result<MdbPtr> OpenHandle(const QString& path) {
  if (!QFileInfo(path).isFile()) return Status::Error(ErrorKind::NotFound, path + QStringLiteral(": no such file"));
  LibraryOutput out;
  const QByteArray name = QFile::encodeName(path);
  MdbPtr mdb(mdb_open(name.constData(), MDB_NOFLAGS));
  if (!mdb) {
    const QString said = out.Text();
    return CorruptStatus(path, QStringLiteral("not an Access database") +
                                   (said.isEmpty() ? QString() : QStringLiteral(" (") + said + QLatin1Char(')')));
  }
  if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) {
    const QString said = out.Text();
    return CorruptStatus(path, QStringLiteral("the catalog of tables cannot be read") +
                                   (said.isEmpty() ? QString() : QStringLiteral(" (") + said + QLatin1Char(')')));
  }
  return mdb;
}

class AccessCursor final : public TableCursor {
 public:
  AccessCursor(QString where, MdbPtr mdb, TableDefPtr table, std::vector<FieldDef> fields)
      : m_where(std::move(where)), m_mdb(std::move(mdb)), m_table(std::move(table)), m_fields(std::move(fields)) {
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
      Fail(CorruptStatus(m_where, QStringLiteral("field %1 of row %2 lies outside its page").arg(ordinal).arg(Position())));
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

  // A memo is held inline, in one row of another page, or in a chain of rows
  // across pages; the 12-byte header says which.
  bool ReadMemo(int start, int size, int ordinal, QByteArray* memo) {
    const auto fail = [&](const QString& what) {
      return Fail(CorruptStatus(m_where, QStringLiteral("memo field %1 of row %2: %3").arg(ordinal).arg(Position()).arg(what)));
    };
    if (size < kMemoOverhead) return true;
    unsigned char* page = m_mdb->pg_buf;
    const quint32 header = static_cast<quint32>(mdb_get_int32(page, start));
    if (header & 0x80000000u) {
      memo->append(reinterpret_cast<const char*>(page) + start + kMemoOverhead, size - kMemoOverhead);
      return true;
    }
    qint32 pgRow = static_cast<qint32>(mdb_get_int32(page, start + 4));
    LibraryOutput out;
    if (header & 0x40000000u) return AppendRow(pgRow, 0, memo) || fail(QStringLiteral("its page cannot be read"));
    if (header & 0xFF000000u) return fail(QStringLiteral("unknown memo kind"));
    const quint32 length = header & kMaxMemoBytes;
    std::set<qint32> seen;
    while (pgRow != 0) {
      if (!seen.insert(pgRow).second) return fail(QStringLiteral("its page chain loops"));
      void* buf = nullptr;
      int rowStart = 0;
      size_t rowLen = 0;
      if (mdb_find_pg_row(m_mdb.get(), pgRow, &buf, &rowStart, &rowLen) != 0 || rowLen < 4)
        return fail(QStringLiteral("a page of its chain cannot be read"));
      const auto* row = static_cast<const unsigned char*>(buf) + rowStart;
      const qint32 next = static_cast<qint32>(mdb_get_int32(const_cast<unsigned char*>(row), 0));
      memo->append(reinterpret_cast<const char*>(row) + 4, static_cast<qsizetype>(rowLen) - 4);
      if (static_cast<quint32>(memo->size()) >= length) break;
      pgRow = next;
    }
    if (static_cast<quint32>(memo->size()) > length) memo->truncate(length);
    return true;
  }

  bool AppendRow(qint32 pgRow, int skip, QByteArray* memo) {
    void* buf = nullptr;
    int rowStart = 0;
    size_t rowLen = 0;
    if (mdb_find_pg_row(m_mdb.get(), pgRow, &buf, &rowStart, &rowLen) != 0) return false;
    if (rowLen < static_cast<size_t>(skip)) return false;
    memo->append(static_cast<const char*>(buf) + rowStart + skip, static_cast<qsizetype>(rowLen) - skip);
    return true;
  }

  QString m_where;
  MdbPtr m_mdb;
  TableDefPtr m_table;
  std::vector<FieldDef> m_fields;
};

class AccessDatabase final : public Database {
 public:
  AccessDatabase(const QString& path, MdbPtr mdb) : Database(path), m_mdb(std::move(mdb)) {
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
    if (!table || !mdb_read_columns(table.get()) || table->columns->len != table->num_cols) {
      const QString said = out.Text();
      return CorruptStatus(where, QStringLiteral("its definition cannot be read") +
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

Result<std::unique_ptr<Database>> OpenAccessDatabase(const QString& path) {
  auto mdb = OpenHandle(path);
  if (!mdb) return mdb.status();
  return std::unique_ptr<Database>(std::make_unique<AccessDatabase>(path, std::move(*mdb)));
}

}  // namespace tavik
