// Headless conversion: --convert-to into a fresh directory, then the one file it
// wrote is read back. Pictures an HTML export writes beside the page are dropped
// with the directory.
#include "indexer/convert/office_suite.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "common/native_files.h"
#include "indexer/convert/child_process.h"
#include "indexer/convert/conversion_limits.h"
#include "indexer/convert/text_file.h"

namespace tavik {

QString FindOfficeProgram() {
  QString program = FindProgram(QStringLiteral("soffice"));
  if (program.isEmpty()) program = FindProgram(QStringLiteral("libreoffice"));
  return program;
}

Result<QByteArray> ConvertWithOfficeSuite(const OfficeSuite& suite, const QString& path,
                                          OfficeOutput output) {
  if (!suite.usable())
    return Status::Error(ErrorKind::Unsupported, path + QStringLiteral(": no office suite available"));
  if (!IsRegularFile(path))
    return Status::Error(ErrorKind::NotFound, path + QStringLiteral(": no such file"));
  const ChildFileArgument input(path);
  if (input.path().isEmpty())
    return Status::Error(ErrorKind::IoError, path + QStringLiteral(": cannot be handed to the office suite"));
  QTemporaryDir out(QDir(suite.scratchDir).filePath(QStringLiteral("office-XXXXXX")));
  if (!out.isValid())
    return Status::Error(ErrorKind::IoError,
                         suite.scratchDir + QStringLiteral(": cannot make a conversion directory"));
  const QString filter = output == OfficeOutput::Text ? QStringLiteral("txt:Text (encoded):UTF8")
                                                      : QStringLiteral("html:HTML (StarWriter)");
  const QStringList arguments = {
      QStringLiteral("--headless"),
      QStringLiteral("--invisible"),
      QStringLiteral("--nologo"),
      QStringLiteral("--norestore"),
      QStringLiteral("--nolockcheck"),
      QStringLiteral("--nodefault"),
      QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(suite.profileDir).toString(),
      QStringLiteral("--convert-to"),
      filter,
      QStringLiteral("--outdir"),
      out.path(),
      input.path()};
  Result<QByteArray> run = RunTool(suite.program, arguments, {kOfficeTimeoutMs, kMaxToolOutputBytes});
  if (!run) return Status::Error(run.status().kind(), path + QStringLiteral(": ") + run.status().message());
  const QString suffix = output == OfficeOutput::Text ? QStringLiteral("*.txt") : QStringLiteral("*.html");
  const QStringList written = QDir(out.path()).entryList({suffix}, QDir::Files);
  if (written.isEmpty())
    return Status::Error(ErrorKind::Corrupt,
                         path + QStringLiteral(": the office suite could not convert the file"));
  return ReadWholeFile(QDir(out.path()).filePath(written.first()), kMaxToolOutputBytes);
}

}  // namespace tavik
