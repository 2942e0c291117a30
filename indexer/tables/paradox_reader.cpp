// Paradox tables: a directory is the database and each .db file in it a table
// named by the file's base name. pxlib reads the header and the records (raw,
// as stored); alpha fields are decoded here from the table's code page and
// memo fields read through ParadoxMemoFile. Library messages are collected
// into the failure reason instead of being printed.
#include "common/paths.h"
#include "indexer/tables/code_page.h"
#include "indexer/tables/library_output.h"
#include "indexer/tables/paradox_memo.h"
#include "indexer/tables/readers_p.h"

extern "C" {
#include <paradox.h>
}

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <vector>

#include "common/native_files.h"

namespace tavik {

namespace {

constexpr int kBlobPointer = 10;

void CollectError(pxdoc_t*, int, const char* message, void* data) {
  auto* messages = static_cast<QString*>(data);
  if (messages->size() < 500) {
    if (!messages->isEmpty()) *messages += QStringLiteral("; ");
    *messages += QString::fromUtf8(message).trimmed();
  }
}

struct PxDoc {
  pxdoc_t* doc = nullptr;
  std::FILE* fp = nullptr;  // ours: the library does not close a stream it was given
  QString messages;         // filled by the library's error handler
  bool open = false;
  ~PxDoc() {
    LibraryOutput quiet;
    if (doc) {
      if (open) PX_close(doc);
      PX_delete(doc);
    }
    if (fp) std::fclose(fp);
  }
};

int FieldType(int pxType) {
  switch (pxType) {
    case pxfAlpha:
      return kFieldText;
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
      return kFieldMemo;
    case pxfDate:
    case pxfTime:
    case pxfTimestamp:
      return kFieldDate;
    case pxfShort:
      return kFieldInteger;
    case pxfLong:
    case pxfAutoInc:
      return kFieldLong;
    case pxfCurrency:
      return kFieldCurrency;
    case pxfNumber:
      return kFieldDouble;
    case pxfLogical:
      return kFieldBoolean;
    case pxfBCD:
      return kFieldDecimal;
    case pxfBytes:
      return kFieldBinary;
    case pxfBLOb:
    case pxfOLE:
    case pxfGraphic:
      return kFieldLongBinary;
    default:
      return kFieldOther;
  }
}

quint32 U32(const char* p) {
  const auto* u = reinterpret_cast<const uchar*>(p);
  return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

quint16 U16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }

// The library follows the chain of data blocks from the header when it opens
// a table, without noticing a chain that loops; walk it first, with every
// block visited at most once and every block inside the file.
Status CheckBlockChain(QFile& file, const QString& path) {
  const qint64 size = file.size();
  const QByteArray h = file.read(0x12);
  if (h.size() < 0x12) return CorruptStatus(path, QStringLiteral("too short for a Paradox header"));
  const auto* u = reinterpret_cast<const uchar*>(h.constData());
  const qint64 headerSize = U16(u + 2);
  const qint64 blockSize = qint64(u[5]) * 1024;
  if (headerSize > size)
    return CorruptStatus(
        path,
        QStringLiteral("not a Paradox table (its header of %1 bytes exceeds the file)").arg(headerSize));
  if (headerSize < 0x58 || blockSize == 0)
    return CorruptStatus(
        path, QStringLiteral("header size %1 or block size %2 is unusable").arg(headerSize).arg(blockSize));
  // Encrypted tables need their password, which nobody gave us; the library
  // would decrypt with garbage keys and then follow garbage block numbers.
  if (size >= 0x60) {
    file.seek(0x25);
    const QByteArray e1 = file.read(4);
    file.seek(0x5C);
    const QByteArray e2 = file.read(4);
    // The file may have shrunk since its size was taken.
    if (e1.size() < 4 || e2.size() < 4)
      return CorruptStatus(path, QStringLiteral("cut short while it was read"));
    quint32 encryption = U16(reinterpret_cast<const uchar*>(e1.constData())) |
                         (quint32(U16(reinterpret_cast<const uchar*>(e1.constData()) + 2)) << 16);
    if (encryption == 0xFF00FF00u)
      encryption = U16(reinterpret_cast<const uchar*>(e2.constData())) |
                   (quint32(U16(reinterpret_cast<const uchar*>(e2.constData()) + 2)) << 16);
    if (encryption != 0)
      return Status::Error(ErrorKind::Unsupported,
                           path + QStringLiteral(": the table is protected by a password"));
  }
  const qint64 blocksInFile = size > headerSize ? (size - headerSize + blockSize - 1) / blockSize : 0;
  std::vector<bool> seen(size_t(blocksInFile) + 1, false);
  for (qint64 block = U16(u + 14); block != 0;) {
    if (block > blocksInFile)
      return CorruptStatus(path, QStringLiteral("data block %1 lies past the end of the file").arg(block));
    if (seen[size_t(block)])
      return CorruptStatus(path, QStringLiteral("the chain of data blocks loops at block %1").arg(block));
    seen[size_t(block)] = true;
    if (!file.seek(headerSize + (block - 1) * blockSize))
      return IoStatus(path, QStringLiteral("cannot be read"));
    const QByteArray next = file.read(2);
    if (next.size() < 2) return CorruptStatus(path, QStringLiteral("data block %1 is cut off").arg(block));
    block = U16(reinterpret_cast<const uchar*>(next.constData()));
  }
  return Status::Ok();
}

class ParadoxCursor final : public TableCursor {
 public:
  ParadoxCursor(QString where, std::unique_ptr<PxDoc> px, std::unique_ptr<ParadoxMemoFile> memo,
                std::vector<FieldDef> fields, std::vector<int> offsets, std::vector<int> lengths,
                QByteArray codec)
      : m_where(std::move(where)),
        m_px(std::move(px)),
        m_memo(std::move(memo)),
        m_fields(std::move(fields)),
        m_offsets(std::move(offsets)),
        m_lengths(std::move(lengths)),
        m_decoder(codec),
        m_count(m_px->doc->px_head->px_numrecords),
        m_record(m_px->doc->px_head->px_recordsize, '\0') {}

  const std::vector<FieldDef>& Fields() override { return m_fields; }

  std::optional<QString> StoredText(int ordinal) override {
    if (Failed() || !m_haveRecord || ordinal < 0 || ordinal >= int(m_fields.size())) return {};
    const int type = m_fields[ordinal].type;
    const char* raw = m_record.constData() + m_offsets[ordinal];
    const int len = m_lengths[ordinal];
    if (type == kFieldText) {
      const qsizetype end = QByteArrayView(raw, len).indexOf('\0');
      const QByteArrayView bytes(raw, end < 0 ? len : end);
      if (bytes.isEmpty()) return {};
      return m_decoder.Decode(bytes);
    }
    if (type != kFieldMemo || len < kBlobPointer) return {};
    const int leader = len - kBlobPointer;
    const quint32 offset = U32(raw + leader);
    const quint32 length = U32(raw + leader + 4);
    if (length == 0) return {};
    QByteArray blob;
    if (offset == 0 && length <= quint32(leader)) {
      blob = QByteArray(raw, length);  // short memos live in the record itself
    } else if (!m_memo) {
      Fail(CorruptStatus(
          m_where,
          QStringLiteral("memo field %1 of row %2 needs the missing .MB file").arg(ordinal).arg(Position())));
      return {};
    } else {
      auto read = m_memo->Read(offset, length);
      if (!read) {
        Fail(Status::Error(read.status().kind(),
                           m_where + QStringLiteral(": row %1: ").arg(Position()) + read.status().message()));
        return {};
      }
      blob = std::move(*read);
    }
    while (!blob.isEmpty() && blob.back() == '\0') blob.chop(1);
    return m_decoder.Decode(blob);
  }

 protected:
  bool ReadNext() override {
    m_haveRecord = false;
    while (++m_index < m_count) {
      int deleted = 0;
      pxdatablockinfo_t info;
      m_px->messages.clear();
      LibraryOutput quiet;
      if (!PX_get_record2(m_px->doc, m_index, m_record.data(), &deleted, &info)) {
        const QString said = m_px->messages.isEmpty() ? quiet.Text() : m_px->messages;
        return Fail(
            CorruptStatus(m_where, QStringLiteral("record %1 cannot be read").arg(m_index) +
                                       (said.isEmpty() ? QString() : QStringLiteral(" (") + said + u')')));
      }
      if (deleted) continue;
      m_haveRecord = true;
      return true;
    }
    return false;
  }

 private:
  QString m_where;
  std::unique_ptr<PxDoc> m_px;
  std::unique_ptr<ParadoxMemoFile> m_memo;
  std::vector<FieldDef> m_fields;
  std::vector<int> m_offsets;
  std::vector<int> m_lengths;
  CodePageDecoder m_decoder;
  int m_count;
  int m_index = -1;
  QByteArray m_record;
  bool m_haveRecord = false;
};

class ParadoxDirectory final : public TableDatabase {
 public:
  explicit ParadoxDirectory(const QString& dir) : TableDatabase(dir) {
    for (const QString& file : TableFilesIn(dir, QStringLiteral("db"))) {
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
    if (StatPath(path).size == 0) return CorruptStatus(path, QStringLiteral("the file is empty"));

    QFile file;
    if (Status opened = OpenFile(file, path, QIODevice::ReadOnly); !opened.ok()) return opened;
    if (Status s = CheckBlockChain(file, path); !s.ok()) return s;

    auto px = std::make_unique<PxDoc>();
    {
      LibraryOutput quiet;
      px->doc = PX_new3(CollectError, nullptr, nullptr, nullptr, &px->messages);
      if (!px->doc)
        return Status::Error(ErrorKind::Internal,
                             path + QStringLiteral(": the Paradox library failed to start"));
      // Opened read-only here: the library's own opening asks for write access.
      const QByteArray name8 = PathBytes(path);
      px->fp = std::fopen(name8.constData(), "rb");
      if (!px->fp) return IoStatus(path, QStringLiteral("cannot be opened"));
      px->open = PX_open_fp(px->doc, px->fp) >= 0;
      if (!px->open) {
        const QString said = px->messages.isEmpty() ? quiet.Text() : px->messages;
        return CorruptStatus(path, QStringLiteral("not a Paradox table") +
                                       (said.isEmpty() ? QString() : QStringLiteral(" (") + said + u')'));
      }
    }
    const pxhead_t* head = px->doc->px_head;
    if (head->px_filetype != pxfFileTypIndexDB && head->px_filetype != pxfFileTypNonIndexDB)
      return CorruptStatus(
          path, QStringLiteral("not a Paradox data file (file type %1)").arg(int(head->px_filetype)));
    if (head->px_numfields <= 0 || head->px_recordsize <= 0)
      return CorruptStatus(path, QStringLiteral("the header declares no fields"));
    if (head->px_numrecords < 0 || head->px_numrecords > head->px_theonumrecords)
      return CorruptStatus(path,
                           QStringLiteral("the header claims %1 records, more than its blocks hold (%2)")
                               .arg(head->px_numrecords)
                               .arg(head->px_theonumrecords));

    const QByteArray codec = CodecForCodePage(head->px_doscodepage);
    CodePageDecoder names(codec);
    std::vector<FieldDef> fields;
    std::vector<int> offsets;
    std::vector<int> lengths;
    int offset = 0;
    bool hasMemo = false;
    const pxfield_t* f = PX_get_fields(px->doc);
    for (int i = 0; i < head->px_numfields; ++i) {
      if (f[i].px_flen <= 0 || offset + f[i].px_flen > head->px_recordsize)
        return CorruptStatus(path, QStringLiteral("field %1 is longer than the record").arg(i));
      const char* fieldName = f[i].px_fname ? f[i].px_fname : "";
      fields.push_back({names.Decode(QByteArrayView(fieldName)), FieldType(f[i].px_ftype)});
      hasMemo = hasMemo || fields.back().type == kFieldMemo;
      offsets.push_back(offset);
      lengths.push_back(f[i].px_flen);
      offset += f[i].px_flen;
    }

    std::unique_ptr<ParadoxMemoFile> memo;
    if (hasMemo) {
      const QString memoPath = CompanionFile(path, {"mb"});
      if (!memoPath.isEmpty()) {
        auto opened = ParadoxMemoFile::Open(memoPath);
        if (!opened) return opened.status();
        memo = std::move(*opened);
      }
    }
    return std::unique_ptr<TableCursor>(std::make_unique<ParadoxCursor>(where, std::move(px), std::move(memo),
                                                                        std::move(fields), std::move(offsets),
                                                                        std::move(lengths), codec));
  }

 private:
  std::vector<QString> m_files;
};

}  // namespace

Result<std::unique_ptr<TableDatabase>> OpenParadoxDirectory(const QString& dir) {
  if (!IsDirectoryPath(dir))
    return Status::Error(ErrorKind::NotFound, dir + QStringLiteral(": no such directory"));
  return std::unique_ptr<TableDatabase>(std::make_unique<ParadoxDirectory>(WithTrailingSlash(dir)));
}

}  // namespace tavik
