// dBASE and FoxPro tables: a directory is the database and each .dbf file in
// it a table named by the file's base name. Records are read with shapelib's
// DBF API after the header has been checked against the file (the library
// trusts the header's record count and field widths); memo fields come from
// the .dbt/.fpt file through DbfMemoFile; text is decoded from the table's
// code page. Records marked deleted are not rows.
#include <shapefil.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/native_files.h"
#include "common/paths.h"
#include "indexer/tables/code_page.h"
#include "indexer/tables/dbf_memo.h"
#include "indexer/tables/readers_p.h"

namespace tavik {

namespace {

// The deleter lets every early return in OpenTable close the library's handle.
struct DbfClose {
  void operator()(DBFInfo* h) const {
    if (h) DBFClose(h);
  }
};
using DbfPtr = std::unique_ptr<DBFInfo, DbfClose>;

// The library reports through a plain function pointer; its last message is
// kept here for the failure that follows it (the program has one thread).
thread_local QString g_lastDbfError;
// OpenTable installs this as the library's error hook. Callers clear the message before each
// library call so that a message belongs to that call.
void RecordDbfError(const char* message) { g_lastDbfError = QString::fromUtf8(message).trimmed(); }

bool IsFoxPro(uchar version) {
  return version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5 || version == 0xFB;
}

// Maps the native field type letter. 'B' is a double in the version bytes IsFoxPro accepts and
// binary otherwise; letters not listed become kFieldOther.
int FieldType(char type, bool foxPro) {
  switch (type) {
    case 'C':
    case 'V':
      return kFieldText;
    case 'M':
      return kFieldMemo;
    case 'N':
    case 'F':
    case 'O':
      return kFieldDouble;
    case 'B':
      return foxPro ? kFieldDouble : kFieldLongBinary;
    case 'D':
    case 'T':
    case '@':
      return kFieldDate;
    case 'L':
      return kFieldBoolean;
    case 'I':
    case '+':
      return kFieldLong;
    case 'Y':
      return kFieldCurrency;
    case 'G':
    case 'P':
    case 'Q':
      return kFieldLongBinary;
    default:
      return kFieldOther;
  }
}

quint16 U16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
quint32 U32(const uchar* p) {
  return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// What the header claims, checked against the file before the library reads
// a single record.
Status CheckHeader(const QString& path, uchar* version) {
  QFile f;
  if (Status opened = OpenFile(f, path, QIODevice::ReadOnly); !opened.ok()) return opened;
  const qint64 size = f.size();
  if (size == 0) return CorruptStatus(path, QStringLiteral("the file is empty"));
  const QByteArray h = f.read(32);
  if (h.size() < 32) return CorruptStatus(path, QStringLiteral("too short for a dBASE header"));
  const auto* u = reinterpret_cast<const uchar*>(h.constData());
  *version = u[0];
  // Little-endian header fields: record count at 4, header length at 8, record length at 10.
  const quint32 records = U32(u + 4);
  const quint16 headerLength = U16(u + 8);
  const quint16 recordLength = U16(u + 10);
  // The header must hold the 32-byte file header, at least one 32-byte descriptor and the
  // terminator, so at least 65 bytes, and it cannot be longer than the file.
  if (headerLength < 32 + 32 + 1 || headerLength > size)
    return CorruptStatus(path, QStringLiteral("header length %1 does not fit the file").arg(headerLength));
  // A record needs at least its deletion flag and one data byte.
  if (recordLength < 2)
    return CorruptStatus(path, QStringLiteral("record length %1 is too small").arg(recordLength));
  // The field descriptors (up to the 0x0D mark) must fit in one record,
  // after its deletion flag.
  const QByteArray descriptors = f.read(headerLength - 32);
  // Starts at 1 for the deletion flag.
  qint64 used = 1;
  // Stops at the 0x0D terminator or when fewer than 32 descriptor bytes remain.
  for (qsizetype at = 0; at + 32 <= descriptors.size() && descriptors[at] != '\x0D'; at += 32) {
    const auto* d = reinterpret_cast<const uchar*>(descriptors.constData() + at);
    // The width is byte 16. For 'C' fields, byte 17 is a high byte, so bytes 44 and 1 give 44 +
    // 256 = 300.
    used += d[11] == 'C' ? d[16] + 256 * d[17] : d[16];
    // Checked after each descriptor, so the message names the first field that overflows. Its name
    // is up to 11 bytes, stopped at a NUL.
    if (used > recordLength)
      return CorruptStatus(path,
                           QStringLiteral("field %1 is longer than the record")
                               .arg(QString::fromLatin1(reinterpret_cast<const char*>(d),
                                                        qstrnlen(reinterpret_cast<const char*>(d), 11))));
  }
  // Computed in 64 bits so the product cannot overflow. For example, a 97-byte header with 10
  // records of 50 bytes needs 597 bytes.
  const qint64 needed = qint64(headerLength) + qint64(records) * recordLength;
  if (needed > size)
    return CorruptStatus(
        path, QStringLiteral("the header claims %1 records of %2 bytes, more than the file's %3 bytes hold")
                  .arg(records)
                  .arg(recordLength)
                  .arg(size));
  return Status::Ok();
}

// ReadNext moves to the next live record. StoredText reads fields of that record from the
// library's buffer, which the next read replaces. A failure goes through Fail and ends the cursor.
class DbfCursor final : public TableCursor {
 public:
  DbfCursor(QString where, DbfPtr dbf, std::unique_ptr<DbfMemoFile> memo, std::vector<FieldDef> fields,
            QByteArray codec)
      : m_where(std::move(where)),
        m_dbf(std::move(dbf)),
        m_memo(std::move(memo)),
        m_fields(std::move(fields)),
        m_decoder(codec),
        m_count(DBFGetRecordCount(m_dbf.get())) {}

  const std::vector<FieldDef>& Fields() override { return m_fields; }

  std::optional<QString> StoredText(int ordinal) override {
    // Gives nothing without a current record, after a failure, or for an ordinal out of range.
    // Only text and memo fields have stored text.
    if (Failed() || !m_record || ordinal < 0 || ordinal >= int(m_fields.size())) return {};
    const int type = m_fields[ordinal].type;
    if (type != kFieldText && type != kFieldMemo) return {};
    const char* raw = m_record + m_dbf->panFieldOffset[ordinal];
    const int width = m_dbf->panFieldSize[ordinal];
    if (type == kFieldText) {
      QByteArrayView bytes(raw, width);
      while (!bytes.isEmpty() && (bytes.back() == ' ' || bytes.back() == '\0')) bytes.chop(1);
      return m_decoder.Decode(bytes);
    }
    const quint32 block = MemoBlock(raw, width);
    // Block 0 means no memo and gives no value rather than an empty string.
    if (block == 0) return {};
    if (!m_memo) {
      Fail(CorruptStatus(
          m_where, QStringLiteral("memo field %1 of row %2 has no memo file").arg(ordinal).arg(Position())));
      return {};
    }
    auto memo = m_memo->Read(block);
    if (!memo) {
      // Keeps the memo reader's error kind and puts the table and row in front of its message.
      Fail(Status::Error(memo.status().kind(),
                         m_where + QStringLiteral(": row %1: ").arg(Position()) + memo.status().message()));
      return {};
    }
    return m_decoder.Decode(*memo);
  }

 protected:
  bool ReadNext() override {
    // Cleared first so that a failure or the end leaves StoredText no stale record.
    m_record = nullptr;
    // m_index starts at -1, so the first call reads record 0. After the end it stays at m_count,
    // and later calls keep returning false.
    while (++m_index < m_count) {
      g_lastDbfError.clear();
      const char* record = DBFReadTuple(m_dbf.get(), m_index);
      if (!record)
        return Fail(CorruptStatus(
            m_where,
            QStringLiteral("record %1 cannot be read").arg(m_index) +
                (g_lastDbfError.isEmpty() ? QString() : QStringLiteral(" (") + g_lastDbfError + u')')));
      // The loop goes on past deleted records, so a run of them is skipped within one call.
      if (record[0] == '*') continue;  // deleted
      m_record = record;
      return true;
    }
    return false;
  }

 private:
  // A memo field holds its block number as ten ASCII digits, or (Visual
  // FoxPro, width 4) as a little-endian integer; blanks mean no memo.
  static quint32 MemoBlock(const char* raw, int width) {
    // Width 4 is read as a binary little-endian number. Any other width is trimmed and parsed as
    // decimal, so "        12" gives block 12, and text that is not a number gives 0.
    if (width == 4) return U32(reinterpret_cast<const uchar*>(raw));
    const QByteArray digits = QByteArray(raw, width).trimmed();
    bool ok = false;
    const quint32 block = digits.toUInt(&ok);
    return ok ? block : 0;
  }

  QString m_where;
  DbfPtr m_dbf;
  std::unique_ptr<DbfMemoFile> m_memo;
  std::vector<FieldDef> m_fields;
  CodePageDecoder m_decoder;
  int m_count;
  int m_index = -1;
  const char* m_record = nullptr;  // the library's buffer for the current record
};

class DbaseDirectory final : public TableDatabase {
 public:
  // m_files and m_tables grow together, so a table's index in one is its file's index in the
  // other; OpenTable relies on this. Each table's time is the latest of the .dbf and its memo
  // file.
  explicit DbaseDirectory(const QString& dir) : TableDatabase(dir) {
    for (const QString& file : TableFilesIn(dir, QStringLiteral("dbf"))) {
      const QString path = dir + file;
      m_files.push_back(path);
      m_tables.push_back(
          {QFileInfo(file).completeBaseName(), false, LatestModification({path, MemoFileOf(path)})});
    }
  }

  Result<std::unique_ptr<TableCursor>> OpenTable(const QString& name) override {
    const TableDef* def = FindTable(name);
    const QString where = Path() + QStringLiteral(": table ") + name;
    if (!def) return Status::Error(ErrorKind::NotFound, where + QStringLiteral(": no such table"));
    const QString path = m_files[def - m_tables.data()];
    uchar version = 0;
    // The header is checked before the library opens the file, so the library never reads records
    // on the strength of an unchecked header.
    if (Status s = CheckHeader(path, &version); !s.ok()) return s;

    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = RecordDbfError;
    g_lastDbfError.clear();
    const QByteArray name8 = PathBytes(path);
    DbfPtr dbf(DBFOpenLL(name8.constData(), "rb", &hooks));
    if (!dbf)
      return CorruptStatus(
          path, QStringLiteral("not a dBASE table") +
                    (g_lastDbfError.isEmpty() ? QString() : QStringLiteral(" (") + g_lastDbfError + u')'));

    // Every field must lie inside the record, after its deletion flag.
    const bool foxPro = IsFoxPro(version);
    std::vector<FieldDef> fields;
    bool hasMemo = false;
    for (int i = 0; i < dbf->nFields; ++i) {
      // The library's own offsets are checked as well. An offset of at least 1 leaves byte 0 for
      // the deletion flag, and offset plus width must not pass the record length.
      if (dbf->panFieldOffset[i] < 1 || dbf->panFieldSize[i] < 0 ||
          dbf->panFieldOffset[i] + dbf->panFieldSize[i] > dbf->nRecordLength)
        return CorruptStatus(path, QStringLiteral("field %1 is longer than the record").arg(i));
      char fieldName[XBASE_FLDNAME_LEN_READ + 1] = {};
      DBFGetFieldInfo(dbf.get(), i, fieldName, nullptr, nullptr);
      const int type = FieldType(DBFGetNativeFieldType(dbf.get(), i), foxPro);
      hasMemo = hasMemo || type == kFieldMemo;
      fields.push_back({QString::fromLatin1(fieldName), type});
    }
    if (fields.empty()) return CorruptStatus(path, QStringLiteral("the table has no fields"));

    std::unique_ptr<DbfMemoFile> memo;
    if (hasMemo) {
      // The memo extension of the table's own family is tried first, then the other.
      const QString memoPath = CompanionFile(path, {foxPro ? "fpt" : "dbt", foxPro ? "dbt" : "fpt"});
      if (memoPath.isEmpty())
        return Status::Error(ErrorKind::NotFound, path + QStringLiteral(": its memo file is missing"));
      // The memo kind follows the extension of the file found. A .dbt is DbaseIII only for version
      // byte 0x83; otherwise it is DbaseIV.
      const bool fpt = memoPath.endsWith(QLatin1String("fpt"), Qt::CaseInsensitive);
      const auto kind = fpt ? DbfMemoFile::Kind::FoxPro
                            : (version == 0x83 ? DbfMemoFile::Kind::DbaseIII : DbfMemoFile::Kind::DbaseIV);
      auto opened = DbfMemoFile::Open(memoPath, kind);
      if (!opened) return opened.status();
      memo = std::move(*opened);
    }
    const char* codePage = DBFGetCodePage(dbf.get());
    // A table that records no code page gives an empty name, so the decoder uses its
    // UTF-8-else-DOS fallback.
    const QByteArray codec = CodecForCodePageText(codePage ? QByteArray(codePage) : QByteArray());
    return std::unique_ptr<TableCursor>(
        std::make_unique<DbfCursor>(where, std::move(dbf), std::move(memo), std::move(fields), codec));
  }

 private:
  std::vector<QString> m_files;
};

}  // namespace

Result<std::unique_ptr<TableDatabase>> OpenDbaseDirectory(const QString& dir) {
  if (!IsDirectoryPath(dir))
    return Status::Error(ErrorKind::NotFound, dir + QStringLiteral(": no such directory"));
  // The trailing slash is needed because DbaseDirectory builds each path as dir + file.
  return std::unique_ptr<TableDatabase>(std::make_unique<DbaseDirectory>(WithTrailingSlash(dir)));
}

}  // namespace tavik
