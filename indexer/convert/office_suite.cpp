// Conversion into a fresh directory, then the one file the suite wrote is read
// back. Pictures an HTML export writes beside the page are dropped with the
// directory. The server and the one-shot --convert-to use the same export filter
// and the same output name, so both give the same bytes.
#include "indexer/convert/office_suite.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "common/native_files.h"
#include "indexer/convert/child_process.h"
#include "indexer/convert/office_server.h"
#include "indexer/convert/text_file.h"

namespace tavik {
namespace {

struct ExportFilter {
  QString suffix;
  QString name;
  QString options;
};

ExportFilter FilterFor(OfficeOutput output) {
  if (output == OfficeOutput::Text)
    return {QStringLiteral("txt"), QStringLiteral("Text (encoded)"), QStringLiteral("UTF8")};
  return {QStringLiteral("html"), QStringLiteral("HTML (StarWriter)"), QString()};
}

Status ConvertOnce(const OfficeSuite& suite, const QString& input, const QString& outDir,
                   const ExportFilter& filter) {
  const QString target =
      filter.suffix + u':' + filter.name + (filter.options.isEmpty() ? QString() : u':' + filter.options);
  const QStringList arguments = {
      QStringLiteral("--headless"),
      QStringLiteral("--invisible"),
      QStringLiteral("--nologo"),
      QStringLiteral("--norestore"),
      QStringLiteral("--nolockcheck"),
      QStringLiteral("--nodefault"),
      QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(suite.profileDir).toString(),
      QStringLiteral("--convert-to"),
      target,
      QStringLiteral("--outdir"),
      outDir,
      input};
  Result<QByteArray> run = RunTool(suite.program, arguments, {suite.timeoutMs, kMaxToolOutputBytes});
  return run ? Status::Ok() : run.status();
}

}  // namespace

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
  const ExportFilter filter = FilterFor(output);
  // The name --convert-to gives its output; an HTML page names its pictures after it.
  QString base = QFileInfo(input.path()).completeBaseName();
  if (base.isEmpty()) base = QStringLiteral("document");
  Status converted;
  if (suite.server && suite.server->available()) {
    converted = suite.server->Convert(input.path(), QDir(out.path()).filePath(base + u'.' + filter.suffix),
                                      filter.name, filter.options, suite.timeoutMs);
    // A server found unable to run is never asked again; this file goes the old way.
    if (!suite.server->available()) converted = ConvertOnce(suite, input.path(), out.path(), filter);
  } else {
    converted = ConvertOnce(suite, input.path(), out.path(), filter);
  }
  const QStringList written = QDir(out.path()).entryList({QStringLiteral("*.") + filter.suffix}, QDir::Files);
  if (converted.ok() && !written.isEmpty())
    return ReadWholeFile(QDir(out.path()).filePath(written.first()), kMaxToolOutputBytes);
  // The suite exits with 0 even when it could not load the input, and says so
  // nowhere: no output is the sign.
  if (converted.ok() || converted.kind() == ErrorKind::Corrupt)
    return Status::Error(ErrorKind::Corrupt,
                         path + QStringLiteral(": the office suite could not convert the file"));
  return Status::Error(converted.kind(), path + QStringLiteral(": ") + converted.message());
}

}  // namespace tavik
