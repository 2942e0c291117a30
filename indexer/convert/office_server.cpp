// The helper runs on a socket pair (its stdin and stdout both), so a request sent
// to a helper that has died fails with EPIPE instead of raising SIGPIPE, and one
// poll() bounds both directions. fork/exec rather than a process object: the
// server may be called from any thread, and a process object belongs to one.
#include "indexer/convert/office_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "indexer/convert/child_process.h"

namespace tavik {
namespace {

// How long Stop waits for the helper to end after closing its input before killing the group.
constexpr int kStopWaitMs = 15'000;
const QString kSuiteName = QStringLiteral("soffice");

// An empty result makes ForOffice return null.
QString HelperScript() {
#ifdef TAVIK_OFFICE_SERVER_BUILD
  const QString built = QStringLiteral(TAVIK_OFFICE_SERVER_BUILD);
#else
  const QString built;
#endif
  return FindOwnHelper(QStringLiteral("tavik-office-server.py"), built, false);
}

// The UNO bridge for Python is packaged for the system's interpreter, which a
// user's PATH may hide behind another one.
QString PythonProgram() {
  // Tried first, ahead of whatever python3 the PATH finds.
  const QString system = QStringLiteral("/usr/bin/python3");
  if (QFileInfo(system).isExecutable()) return system;
  return FindProgram(QStringLiteral("python3"));
}

// Loops over partial sends and retries EINTR. MSG_NOSIGNAL turns a write to a dead helper into an
// EPIPE error; any error or zero-byte send returns false.
bool SendAll(int fd, const QByteArray& bytes) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += n;
  }
  return true;
}

}  // namespace

OfficeServer::OfficeServer(QStringList command) : m_command(std::move(command)) {}

OfficeServer::~OfficeServer() { Stop(); }

std::unique_ptr<OfficeServer> OfficeServer::ForOffice(const QString& officeProgram,
                                                      const QString& profileDir) {
  const QString python = PythonProgram();
  const QString script = HelperScript();
  if (python.isEmpty() || script.isEmpty()) return nullptr;
  // "-I" runs Python in isolated mode, ignoring PYTHON* environment variables and the user's site
  // packages. The profile directory is passed as a file URL.
  return std::make_unique<OfficeServer>(QStringList{python, QStringLiteral("-I"), script, officeProgram,
                                                    QUrl::fromLocalFile(profileDir).toString()});
}

bool OfficeServer::available() const {
  std::lock_guard lock(m_mutex);
  return !m_unavailable;
}

int OfficeServer::OfficeStarts() const {
  std::lock_guard lock(m_mutex);
  return m_starts;
}

qint64 OfficeServer::OfficePid() const {
  std::lock_guard lock(m_mutex);
  return m_officePid;
}

// argv is built before fork so the child only calls async-signal-safe functions; the QByteArrays
// in arguments keep the strings alive until exec. dup2 clears close-on-exec on descriptors 0 and
// 1, which close_range would otherwise leave. An exec failure exits with 127, which the parent
// then reads as end of stream.
bool OfficeServer::Start() {
  std::vector<QByteArray> arguments;
  for (const QString& a : m_command) arguments.push_back(QFile::encodeName(a));
  std::vector<char*> argv;
  for (QByteArray& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
  const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    ::setpgid(0, 0);
    ::dup2(pair[1], 0);
    ::dup2(pair[1], 1);
    // When /dev/null could not be opened, the helper keeps the inherited stderr.
    if (devNull >= 0) ::dup2(devNull, 2);
    ::close_range(3, ~0U, 0);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pair[1]);
  // Closing the child's end in the parent lets ReadLine see end of stream once the helper exits.
  if (devNull >= 0) ::close(devNull);
  if (pid < 0) {
    ::close(pair[0]);
    return false;
  }
  ::setpgid(pid, pid);  // also here, so a kill right after fork reaches the group
  m_pid = pid;
  m_fd = pair[0];
  // Cleared so no partial line left by a previous helper is read as this one's reply.
  m_buffer.clear();
  return true;
}

// waitpid with WNOHANG returns 0 only while the helper lives. Any other result, an error included,
// is treated as gone: the group is killed to remove a suite it left behind, and the socket is
// closed.
bool OfficeServer::Running() {
  if (m_pid <= 0) return false;
  int status = 0;
  if (::waitpid(m_pid, &status, WNOHANG) == 0) return true;
  // Reaped: only its socket and whatever it left in its group remain.
  ::kill(-m_pid, SIGKILL);
  ::close(m_fd);
  m_pid = 0;
  m_fd = -1;
  return false;
}

// Lines already buffered are returned first; bytes after the '\n' stay in m_buffer for the next
// call. Each poll waits at most one second, so the deadline is rechecked often. A partial line at
// end of stream is never returned.
OfficeServer::Read OfficeServer::ReadLine(const QDeadlineTimer& deadline, QByteArray& line) {
  for (;;) {
    const qsizetype end = m_buffer.indexOf('\n');
    if (end >= 0) {
      line = m_buffer.left(end);
      m_buffer.remove(0, end + 1);
      return Read::Line;
    }
    if (deadline.hasExpired()) return Read::Timeout;
    pollfd p{m_fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, int(std::clamp<qint64>(deadline.remainingTime(), 0, 1000)));
    if (ready < 0 && errno != EINTR) return Read::Eof;
    if (ready <= 0) continue;
    char chunk[4096];
    const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Read::Eof;
    m_buffer.append(chunk, n);
  }
}

// A start counts only when the reported pid changes; a missing or zero pid (JSON read as 0) is
// ignored.
void OfficeServer::NoteOffice(qint64 pid) {
  if (pid > 0 && pid != m_officePid) {
    m_officePid = pid;
    ++m_starts;
  }
}

// The blocking waitpid reaps the helper after SIGKILL, so no zombie is left. The suite in the
// group is killed with it.
void OfficeServer::Kill() {
  if (m_pid <= 0) return;
  ::kill(-m_pid, SIGKILL);
  ::waitpid(m_pid, nullptr, 0);
  ::close(m_fd);
  m_pid = 0;
  m_fd = -1;
}

Status OfficeServer::Convert(const QString& input, const QString& output, const QString& filter,
                             const QString& filterOptions, int timeoutMs) {
  // The lock is held for the whole request, serialising callers; the deadline covers start-up and
  // the request together.
  std::lock_guard lock(m_mutex);
  if (m_unavailable)
    return Status::Error(ErrorKind::Unsupported, QStringLiteral("the office server cannot run"));
  const QDeadlineTimer deadline(timeoutMs);
  const auto timedOut = [&] {
    Kill();
    return Status::Error(
        ErrorKind::Aborted,
        kSuiteName + QStringLiteral(": no result within %1 s; stopped").arg(timeoutMs / 1000));
  };
  if (!Running()) {
    QByteArray line;
    // A failed Start is read as end of stream, so it marks the server unavailable for good, while
    // a start-up timeout does not.
    Read read = Start() ? ReadLine(deadline, line) : Read::Eof;
    if (read == Read::Timeout) return timedOut();
    // An unparsable line gives an empty object, whose "ready" is false.
    const QJsonObject hello = QJsonDocument::fromJson(line).object();
    if (read == Read::Eof || !hello.value(QStringLiteral("ready")).toBool()) {
      Kill();
      m_unavailable = true;
      return Status::Error(ErrorKind::Unsupported, QStringLiteral("the office server cannot run: ") +
                                                       hello.value(QStringLiteral("fatal")).toString());
    }
    NoteOffice(qint64(hello.value(QStringLiteral("office")).toDouble()));
  }
  const QJsonObject request{{QStringLiteral("input"), input},
                            {QStringLiteral("output"), output},
                            {QStringLiteral("filter"), filter},
                            {QStringLiteral("options"), filterOptions}};
  QByteArray line;
  // Compact JSON contains no line ends, so '\n' marks the end of each request, and the reply is
  // one line likewise.
  const Read read = SendAll(m_fd, QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n')
                        ? ReadLine(deadline, line)
                        : Read::Eof;
  if (read == Read::Timeout) return timedOut();
  if (read == Read::Eof) {
    Kill();
    return Status::Error(ErrorKind::Internal, kSuiteName + QStringLiteral(": crashed"));
  }
  const QJsonObject answer = QJsonDocument::fromJson(line).object();
  NoteOffice(qint64(answer.value(QStringLiteral("office")).toDouble()));
  // A reply without "ok" true, including one that is not JSON, is reported as Corrupt with the
  // helper's "error" text.
  if (answer.value(QStringLiteral("ok")).toBool()) return Status::Ok();
  return Status::Error(ErrorKind::Corrupt,
                       kSuiteName + QStringLiteral(": ") + answer.value(QStringLiteral("error")).toString());
}

// Draining lines until end of stream shows the helper has exited. Kill runs either way, to reap it
// or to end it after kStopWaitMs.
void OfficeServer::Stop() {
  std::lock_guard lock(m_mutex);
  if (m_pid <= 0) return;
  // End of input asks the helper to quit the suite; its end of the socket closes
  // when it exits.
  ::shutdown(m_fd, SHUT_WR);
  const QDeadlineTimer deadline(kStopWaitMs);
  QByteArray ignored;
  while (ReadLine(deadline, ignored) == Read::Line) {
  }
  Kill();
}

}  // namespace tavik
