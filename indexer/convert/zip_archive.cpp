// libzip behind the bounds described in zip_archive.h. Sizes from the archive's
// directory are only used to refuse early; the read itself counts real bytes.
#include "indexer/convert/zip_archive.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>

#include "common/native_files.h"
#include "common/paths.h"
#include "indexer/convert/conversion_limits.h"

namespace tavik {
namespace {

QString ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The message is copied into a QString before zip_error_fini releases the error.
  const QString text = QString::fromUtf8(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}

}  // namespace

void ZipArchive::Closer::operator()(zip* z) const { zip_discard(z); }

// m_budget starts at kMaxZipBytesPerDocument, and each Read subtracts the bytes it inflated, so
// all the parts read from one archive share one total.
ZipArchive::ZipArchive(std::unique_ptr<zip, Closer> archive, QString path)
    : m_zip(std::move(archive)), m_path(std::move(path)), m_budget(kMaxZipBytesPerDocument) {}
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

Result<ZipArchive> ZipArchive::Open(const QString& path) {
  if (!IsRegularFile(path))
    return Status::Error(ErrorKind::NotFound, path + QStringLiteral(": no such file"));
  int code = 0;
  // The archive is opened read-only, and a zip_open failure becomes Corrupt with libzip's own
  // message for the code.
  zip* z = zip_open(PathBytes(path).constData(), ZIP_RDONLY, &code);
  if (!z)
    return Status::Error(ErrorKind::Corrupt,
                         path + QStringLiteral(": not a readable zip archive (") + ZipErrorText(code) + u')');
  return ZipArchive(std::unique_ptr<zip, Closer>(z), path);
}

bool ZipArchive::Contains(const QString& name) const {
  return zip_name_locate(m_zip.get(), name.toUtf8().constData(), 0) >= 0;
}

QStringList ZipArchive::Names() const {
  QStringList names;
  const zip_int64_t n = zip_get_num_entries(m_zip.get(), 0);
  for (zip_int64_t i = 0; i < n; ++i)
    if (const char* name = zip_get_name(m_zip.get(), zip_uint64_t(i), 0)) names << QString::fromUtf8(name);
  return names;
}

Result<QByteArray> ZipArchive::Read(const QString& name, qint64 maxBytes) {
  const QString where = m_path + QStringLiteral(": ") + name;
  const zip_int64_t index = zip_name_locate(m_zip.get(), name.toUtf8().constData(), 0);
  if (index < 0) return Status::Error(ErrorKind::NotFound, where + QStringLiteral(": no such part"));
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(m_zip.get(), zip_uint64_t(index), 0, &st) != 0)
    return Status::Error(ErrorKind::Corrupt, where + QStringLiteral(": unreadable directory entry"));
  // The bound is the caller's maxBytes or what is left of the budget, whichever is smaller: with
  // maxBytes 10 MiB and 3 MiB of budget left, at most 3 MiB are read.
  const qint64 limit = qMin(maxBytes, m_budget);
  if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(limit))
    return Status::Error(
        ErrorKind::Unsupported,
        where + QStringLiteral(": part of %1 bytes exceeds the limit of %2").arg(st.size).arg(limit));
  // Checked only when both sizes are known and the part is larger than kZipRatioFloorBytes. A part
  // of 100 MiB stored in 100 KiB has a ratio of 1024, and it is refused when that exceeds
  // kMaxZipRatio. The qMax with 1 keeps a zero compressed size from dividing by zero.
  if ((st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_COMP_SIZE) &&
      st.size > zip_uint64_t(kZipRatioFloorBytes) &&
      st.size / qMax<zip_uint64_t>(st.comp_size, 1) > zip_uint64_t(kMaxZipRatio))
    return Status::Error(ErrorKind::Unsupported,
                         where + QStringLiteral(": compression ratio over %1 (zip bomb?)").arg(kMaxZipRatio));
  zip_file_t* file = zip_fopen_index(m_zip.get(), zip_uint64_t(index), 0);
  if (!file)
    return Status::Error(ErrorKind::Corrupt, where + QStringLiteral(": cannot be opened (") +
                                                 QString::fromUtf8(zip_strerror(m_zip.get())) + u')');
  QByteArray data;
  char buffer[64 * 1024];
  Status status;
  for (;;) {
    const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
    if (got < 0) {
      status = Status::Error(ErrorKind::Corrupt, where + QStringLiteral(": damaged data (") +
                                                     QString::fromUtf8(zip_file_strerror(file)) + u')');
      break;
    }
    if (got == 0) break;
    // The check comes before the append, so data never grows past the limit even when the
    // directory's size was missing or too small.
    if (data.size() + got > limit) {
      // The header understated the size: only the bytes actually inflated count.
      status = Status::Error(ErrorKind::Unsupported,
                             where + QStringLiteral(": part exceeds the limit of %1 bytes").arg(limit));
      break;
    }
    data.append(buffer, qsizetype(got));
  }
  // The entry is closed on every path out of the loop, including a damaged read and an exceeded
  // limit.
  zip_fclose(file);
  // The budget is charged even when the read failed, with the bytes inflated before it stopped.
  m_budget -= data.size();
  if (!status.ok()) return status;
  return data;
}

}  // namespace tavik
