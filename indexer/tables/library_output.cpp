// Redirection of stdout/stderr around library calls. The write end is
// non-blocking so a library that prints without end loses text instead of
// blocking the program; the read end is drained into a bounded buffer.
#include "indexer/tables/library_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace tavik {

namespace {
constexpr qsizetype kMaxKept = 4096;
constexpr int kMaxShown = 300;
}  // namespace

LibraryOutput::LibraryOutput() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  std::fflush(stdout);
  std::fflush(stderr);
  m_savedOut = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  m_savedErr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (m_savedOut < 0 || m_savedErr < 0) {
    close(fds[0]);
    close(fds[1]);
    Restore();
    return;
  }
  dup2(fds[1], STDOUT_FILENO);
  dup2(fds[1], STDERR_FILENO);
  close(fds[1]);
  m_pipeRead = fds[0];
}

LibraryOutput::~LibraryOutput() {
  Restore();
  if (m_pipeRead >= 0) close(m_pipeRead);
}

void LibraryOutput::Restore() {
  std::fflush(stdout);
  std::fflush(stderr);
  // A write that met a full pipe leaves the stream's error flag set.
  std::clearerr(stdout);
  std::clearerr(stderr);
  if (m_savedOut >= 0) {
    dup2(m_savedOut, STDOUT_FILENO);
    close(m_savedOut);
    m_savedOut = -1;
  }
  if (m_savedErr >= 0) {
    dup2(m_savedErr, STDERR_FILENO);
    close(m_savedErr);
    m_savedErr = -1;
  }
}

void LibraryOutput::Drain() {
  if (m_pipeRead < 0) return;
  std::fflush(stdout);
  std::fflush(stderr);
  char buf[1024];
  for (;;) {
    const ssize_t n = read(m_pipeRead, buf, sizeof buf);
    if (n <= 0) break;
    if (m_captured.size() < kMaxKept)
      m_captured.append(buf, qMin<qsizetype>(n, kMaxKept - m_captured.size()));
  }
}

QString LibraryOutput::Text() {
  Drain();
  QString text = QString::fromUtf8(m_captured).simplified();
  if (text.size() > kMaxShown) text = text.left(kMaxShown) + QStringLiteral("...");
  return text;
}

}  // namespace tavik
