// Scratch directory, input splitting, stored zips and the table walk for the
// harnesses. One scratch directory per process: libFuzzer runs the inputs of one
// process one after another, never at the same time.
#include "fuzz/harness_support.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "indexer/tables/table_reader.h"

namespace tavik::fuzz {

namespace {

// Built once, on the first call: /dev/shm when it is a writable directory, else the system
// temporary folder, with QTemporaryDir filling in the XXXXXX. A directory that could not be made
// aborts on every call.
QTemporaryDir& Scratch() {
  static QTemporaryDir dir = [] {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return QTemporaryDir(base + QStringLiteral("/tavik-fuzz-XXXXXX"));
  }();
  if (!dir.isValid()) std::abort();
  return dir;
}

}  // namespace

// Cached with a trailing slash, so callers append a bare file name.
const QString& ScratchDir() {
  static const QString path = Scratch().path() + u'/';
  return path;
}

// A failed open or a short write aborts, so no harness runs over a partial file.
QString WriteScratch(const QString& name, QByteArrayView bytes) {
  const QString path = ScratchDir() + name;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      f.write(bytes.data(), bytes.size()) != bytes.size())
    std::abort();
  return path;
}

void ClearScratch() {
  QDir dir(ScratchDir());
  // Only files are listed, hidden ones included, and any failed removal aborts.
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (!dir.remove(name)) std::abort();
}

// Lengths are read byte by byte, so a header cut off by the end of the input uses only the bytes
// present. With count 3 over 02 00 00 00 'a' 'b' 05 00 00 00 'c', part 0 is "ab", part 1 asks for
// 5 bytes but gets "c", and part 2 is empty. The views point into data.
std::vector<QByteArrayView> SplitParts(const uint8_t* data, size_t size, int count) {
  std::vector<QByteArrayView> parts;
  const auto* p = reinterpret_cast<const char*>(data);
  size_t left = size;
  for (int i = 0; i + 1 < count; ++i) {
    uint32_t length = 0;
    const size_t header = left < 4 ? left : 4;
    for (size_t b = 0; b < header; ++b) length |= uint32_t(uint8_t(p[b])) << (8 * b);
    p += header;
    left -= header;
    const size_t take = length < left ? length : left;
    parts.emplace_back(p, qsizetype(take));
    p += take;
    left -= take;
  }
  parts.emplace_back(p, qsizetype(left));
  return parts;
}

QByteArray StoredZip(const std::vector<std::pair<const char*, QByteArrayView>>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!out) std::abort();
  // The extra reference keeps the buffer source alive after zip_close drops the archive's hold on
  // it, so the finished bytes can be read back below.
  zip_source_keep(out);
  zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &error);
  if (!z) std::abort();
  for (const auto& [name, bytes] : parts) {
    // The archive reads the buffers when it closes; they outlive it here.
    zip_source_t* src = zip_source_buffer(z, bytes.data(), zip_uint64_t(bytes.size()), 0);
    // ZIP_FL_OVERWRITE replaces an earlier part of the same name. Each part is then set to stored,
    // and any failure aborts.
    const zip_int64_t index = src ? zip_file_add(z, name, src, ZIP_FL_OVERWRITE) : -1;
    if (index < 0 || zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0) < 0) std::abort();
  }
  if (zip_close(z) < 0) std::abort();
  QByteArray result;
  zip_stat_t st;
  if (zip_source_stat(out, &st) < 0 || zip_source_open(out) < 0) std::abort();
  result.resize(qsizetype(st.size));
  if (zip_source_read(out, result.data(), st.size) != zip_int64_t(st.size)) std::abort();
  zip_source_close(out);
  zip_source_free(out);
  zip_error_fini(&error);
  return result;
}

void WalkTables(const QString& path, const QString& connect, qint64 maxRows) {
  auto db = OpenDatabase(path, connect);
  if (!db) return;
  for (const TableDef& t : (*db)->Tables()) {
    auto cursor = (*db)->OpenTable(t.name);
    if (!cursor) continue;
    const int fields = int((*cursor)->Fields().size());
    // Field indices run from -1 up to the field count itself, so one index below the fields and
    // one above them are asked for as well.
    for (qint64 row = 0; row < maxRows && (*cursor)->Next(); ++row)
      for (int f = -1; f <= fields; ++f) (void)(*cursor)->FieldText(f);
  }
}

}  // namespace tavik::fuzz
