// The optional office suite (LibreOffice) run headless as a child process: it
// reads formats we have no reader for and makes the formatted (HTML) view of a
// document. Each conversion gets its own output directory; the user profile is
// private to this program and reused across calls (its first creation is slow).
// One conversion at a time per profile. With a server, one suite process converts
// file after file; without one (or when it cannot run) the suite is started for
// each file.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "common/result.h"
#include "indexer/convert/conversion_limits.h"

namespace tavik {

class OfficeServer;

struct OfficeSuite {
  OfficeSuite() = default;
  OfficeSuite(QString program_, QString profileDir_, QString scratchDir_,
              std::shared_ptr<OfficeServer> server_ = nullptr)
      : program(std::move(program_)),
        profileDir(std::move(profileDir_)),
        scratchDir(std::move(scratchDir_)),
        server(std::move(server_)) {}
  QString program;                       // full path of soffice/libreoffice; empty: not available
  QString profileDir;                    // private user profile directory
  QString scratchDir;                    // where per-call output directories are made
  std::shared_ptr<OfficeServer> server;  // the running suite shared by every copy; may be null
  int timeoutMs = kOfficeTimeoutMs;      // one file's conversion at most
  bool usable() const { return !program.isEmpty() && !profileDir.isEmpty() && !scratchDir.isEmpty(); }
};

// soffice or libreoffice from PATH, or "".
QString FindOfficeProgram();

enum class OfficeOutput { Text, Html };

// The converted bytes: UTF-8 text (with a BOM) or an HTML page. Fails with the
// child's failure (timeout, crash) or Corrupt when the suite wrote no output
// (it exits with 0 even when it could not load the input).
Result<QByteArray> ConvertWithOfficeSuite(const OfficeSuite& suite, const QString& path, OfficeOutput output);

}  // namespace tavik
