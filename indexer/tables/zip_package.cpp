// libzip behind ZipPackage. Part names are looked up ignoring case; reads
// count the inflated bytes against the caller's bound.
#include "indexer/tables/zip_package.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>

#include "common/native_files.h"
#include "common/paths.h"

namespace tavik {

// The stream owns the libzip file handle and closes it here.
ZipPartStream::~ZipPartStream() {
  if (m_file) zip_fclose(m_file);
}

// Once an error is set, every later call returns -1. m_left is the part of the bound not yet used.
qint64 ZipPartStream::Read(char* buf, qint64 max) {
  if (!m_error.isEmpty()) return -1;
  // Ask for one byte more than the bound allows, so an overrun is seen.
  const qint64 want = qMin(max, m_left + 1);
  // A zero max, or nothing left to allow, reports the end.
  if (want <= 0) return 0;
  const zip_int64_t n = zip_fread(m_file, buf, static_cast<zip_uint64_t>(want));
  if (n < 0) {
    m_error = m_where + QStringLiteral(": damaged (") + QString::fromUtf8(zip_file_strerror(m_file)) + u')';
    return -1;
  }
  if (n > m_left) {
    m_error = m_where + QStringLiteral(": inflates beyond the size allowed for it");
    return -1;
  }
  m_left -= n;
  return n;
}

// A path that is not a regular file gives NotFound rather than Corrupt. libzip's error code is
// turned into text through a zip_error_t.
Result<std::unique_ptr<ZipPackage>> ZipPackage::Open(const QString& path) {
  if (!IsRegularFile(path))
    return Status::Error(ErrorKind::NotFound, path + QStringLiteral(": no such file"));
  int err = 0;
  const QByteArray name = PathBytes(path);
  zip* archive = zip_open(name.constData(), ZIP_RDONLY, &err);
  if (!archive) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    const QString why = QString::fromUtf8(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return Status::Error(ErrorKind::Corrupt,
                         path + QStringLiteral(": not a readable zip package (") + why + u')');
  }
  return std::unique_ptr<ZipPackage>(new ZipPackage(archive, path));
}

ZipPackage::~ZipPackage() {
  if (m_zip) zip_discard(m_zip);
}

// ZIP_FL_NOCASE makes the lookup ignore letter case.
bool ZipPackage::Has(const QString& part) const {
  return zip_name_locate(m_zip, part.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

// `where` names the package and part in every message from this stream.
Result<std::unique_ptr<ZipPartStream>> ZipPackage::OpenStream(const QString& part, qint64 maxBytes) {
  const QString where = m_path + QStringLiteral(": part ") + part;
  const zip_int64_t index = zip_name_locate(m_zip, part.toUtf8().constData(), ZIP_FL_NOCASE);
  if (index < 0) return Status::Error(ErrorKind::Corrupt, where + QStringLiteral(": missing"));
  zip_file* file = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
  if (!file)
    return Status::Error(ErrorKind::Corrupt, where + QStringLiteral(": cannot be opened (") +
                                                 QString::fromUtf8(zip_strerror(m_zip)) + u')');
  return std::unique_ptr<ZipPartStream>(new ZipPartStream(file, where, maxBytes));
}

// Concatenates the stream in 64 KiB reads. The stream's bound still applies, and its errors come
// back as Corrupt with its message.
Result<QByteArray> ZipPackage::Read(const QString& part, qint64 maxBytes) {
  auto stream = OpenStream(part, maxBytes);
  if (!stream) return stream.status();
  QByteArray out;
  char buf[65536];
  for (;;) {
    const qint64 n = (*stream)->Read(buf, sizeof buf);
    if (n < 0) return Status::Error(ErrorKind::Corrupt, (*stream)->Error());
    if (n == 0) break;
    out.append(buf, n);
  }
  return out;
}

}  // namespace tavik
