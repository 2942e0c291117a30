// QProcess used synchronously (no event loop needed). The child is made leader of
// its own process group so a timeout can end it together with its descendants.
#include "indexer/convert/child_process.h"

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>

#include "common/paths.h"

namespace tavik {
namespace {

// A negative pid signals the whole process group, which exists because RunTool's child made itself
// the group leader. QProcess::kill and the bounded wait then let the QProcess see that the child
// has ended.
void KillGroup(QProcess& process) {
  const qint64 pid = process.processId();
  if (pid > 0) ::kill(-pid_t(pid), SIGKILL);
  process.kill();
  process.waitForFinished(5000);
}

}  // namespace

QString FindProgram(const QString& name) { return QStandardPaths::findExecutable(name); }

// Candidates are tried in the listed order and the first existing file wins. The ones next to the
// program are skipped when there is no application object, and an empty buildPath never matches.
QString FindOwnHelper(const QString& name, const QString& buildPath, bool executable) {
  QStringList candidates;
  if (QCoreApplication::instance()) {
    const QString bin = QCoreApplication::applicationDirPath();
    candidates << bin + u'/' + name << bin + QStringLiteral("/../libexec/tavik/") + name;
  }
#ifdef TAVIK_HELPER_DIR
  candidates << QStringLiteral(TAVIK_HELPER_DIR) + u'/' + name;
#endif
  candidates << buildPath;
  for (const QString& candidate : candidates) {
    const QFileInfo info(candidate);
    if (!candidate.isEmpty() && info.isFile() && (!executable || info.isExecutable())) return candidate;
  }
  return QString();
}

Result<QByteArray> RunTool(const QString& program, const QStringList& arguments, const ToolLimits& limits) {
  const QString name = QFileInfo(program).fileName();
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  // Input from the null device gives the child end-of-file at once, so it never waits for input.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  // Runs in the child before exec and makes it leader of its own group, so KillGroup reaches its
  // descendants too.
  process.setChildProcessModifier([] { ::setpgid(0, 0); });
  process.start(QIODevice::ReadOnly);
  if (!process.waitForStarted(10'000))
    return Status::Error(ErrorKind::NotFound,
                         name + QStringLiteral(": cannot be started (") + process.errorString() + u')');

  const QDeadlineTimer deadline(limits.timeoutMs);
  QByteArray output;
  for (;;) {
    if (process.state() == QProcess::NotRunning) break;
    if (deadline.hasExpired()) {
      KillGroup(process);
      return Status::Error(
          ErrorKind::Aborted,
          name + QStringLiteral(": no result within %1 s; stopped").arg(limits.timeoutMs / 1000));
    }
    // Waits at most 200 ms and at least 1 ms at a time, so the deadline and the output bound are
    // checked often even when the child writes nothing. With 300 ms left, waits of 200 ms and then
    // 100 ms follow.
    process.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 200)));
    output += process.readAllStandardOutput();
    if (output.size() > limits.maxOutputBytes) {
      KillGroup(process);
      return Status::Error(
          ErrorKind::Unsupported,
          name + QStringLiteral(": more than %1 bytes of output; stopped").arg(limits.maxOutputBytes));
    }
  }
  // Output still in the pipe after the exit is gathered and bounded again. The child has already
  // ended, so nothing is killed here.
  output += process.readAllStandardOutput();
  if (output.size() > limits.maxOutputBytes)
    return Status::Error(ErrorKind::Unsupported,
                         name + QStringLiteral(": more than %1 bytes of output").arg(limits.maxOutputBytes));
  // A crash is tested first, since the exit code means nothing after one.
  if (process.exitStatus() != QProcess::NormalExit)
    return Status::Error(ErrorKind::Internal, name + QStringLiteral(": crashed"));
  if (process.exitCode() != 0)
    return Status::Error(ErrorKind::Internal,
                         name + QStringLiteral(": failed with exit code %1").arg(process.exitCode()));
  return output;
}

ChildFileArgument::ChildFileArgument(const QString& path) {
  // An absolute path can never be taken for an option.
  const QString absolute = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : StartupDirectory() + path);
  // A path without escaped bytes is passed as the cleaned absolute path.
  if (!HasEscapedBytes(absolute)) {
    m_path = absolute;
    return;
  }
  m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tavik-file-XXXXXX"));
  // If the private directory cannot be made, path() stays empty.
  if (!m_dir->isValid()) return;
  const QString suffix = QFileInfo(absolute).suffix();
  // The extension is kept only when it has no escaped bytes of its own, so the link keeps a suffix
  // such as .txt.
  const QString link = m_dir->path() + QStringLiteral("/document") +
                       (suffix.isEmpty() || HasEscapedBytes(suffix) ? QString() : u'.' + suffix);
  // The link holds the file's raw bytes, and if symlink fails, path() stays empty.
  if (::symlink(PathBytes(absolute).constData(), PathBytes(link).constData()) == 0) m_path = link;
}

}  // namespace tavik
