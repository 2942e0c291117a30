// Read-only access to the parts of a zip-based document (.docx, .odt) with the
// bounds that keep a zip bomb harmless: an entry is read only up to a byte limit,
// whatever its header claims, and an entry whose stated size is out of proportion
// to its compressed size is refused before it is inflated.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "common/result.h"

struct zip;

namespace tavik {

class ZipArchive {
 public:
  // Opens path. Fails with NotFound, or Corrupt when it is not a readable zip.
  static Result<ZipArchive> Open(const QString& path);

  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) noexcept;
  ~ZipArchive();

  bool Contains(const QString& name) const;
  // Names of all entries, in the archive's order.
  QStringList Names() const;

  // The whole uncompressed entry. Fails with NotFound when there is no such entry,
  // Corrupt when it cannot be inflated (damage, CRC mismatch, encryption), and
  // Unsupported when it is larger than maxBytes or looks like a zip bomb. Every
  // byte read counts against the archive's budget (kMaxZipBytesPerDocument).
  Result<QByteArray> Read(const QString& name, qint64 maxBytes);

  const QString& path() const { return m_path; }

 private:
  struct Closer {
    void operator()(zip* z) const;
  };
  ZipArchive(std::unique_ptr<zip, Closer> archive, QString path);

  std::unique_ptr<zip, Closer> m_zip;
  QString m_path;
  qint64 m_budget;
};

}  // namespace tavik
