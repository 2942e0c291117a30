// Reading the parts of a zip package (a .xlsx workbook) through libzip, with
// a bound on how far any part may inflate: a small hostile archive can claim
// or hold gigabytes of compressed zeros, so the bound is counted on the bytes
// actually produced, never on the sizes the archive states.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "common/result.h"

struct zip;
struct zip_file;

namespace tavik {

// Sequential reading of one part; Read() fails once the part inflates past
// its bound or the archive is damaged (a CRC mismatch included).
class ZipPartStream {
 public:
  ~ZipPartStream();
  ZipPartStream(const ZipPartStream&) = delete;
  ZipPartStream& operator=(const ZipPartStream&) = delete;

  // Bytes read into buf (0 at the end); -1 on failure, see Error().
  qint64 Read(char* buf, qint64 max);
  const QString& Error() const { return m_error; }

 private:
  friend class ZipPackage;
  ZipPartStream(zip_file* file, QString where, qint64 maxBytes)
      : m_file(file), m_where(std::move(where)), m_left(maxBytes) {}
  zip_file* m_file;
  QString m_where;
  qint64 m_left;
  QString m_error;
};

class ZipPackage {
 public:
  // Opens the archive; Corrupt with the reason when it is not a zip file.
  static Result<std::unique_ptr<ZipPackage>> Open(const QString& path);
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  const QString& Path() const { return m_path; }
  // Part names compare without regard to case, as package part names do.
  bool Has(const QString& part) const;
  // The whole part; Corrupt when it is missing, damaged or inflates beyond
  // maxBytes.
  Result<QByteArray> Read(const QString& part, qint64 maxBytes);
  Result<std::unique_ptr<ZipPartStream>> OpenStream(const QString& part, qint64 maxBytes);

 private:
  ZipPackage(zip* archive, QString path) : m_zip(archive), m_path(std::move(path)) {}
  zip* m_zip;
  QString m_path;
};

}  // namespace tavik
