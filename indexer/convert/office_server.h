// One office-suite process kept running for a whole run and fed file after file,
// so the suite's start-up (half a second to a second) is paid once, not per file.
// A small Python helper (tavik-office-server.py, over the suite's UNO bridge)
// starts the suite, converts on request and quits the suite at the end; this
// class runs the helper as a child in its own process group and bounds every
// request in time. On a timeout the whole group (helper and suite) is killed and
// the next request starts a new one; a suite that died between requests is
// started again by the helper. Calls are serialised: one profile, one suite.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

#include "common/result.h"

namespace tavik {

class OfficeServer {
 public:
  // command: the helper's program and its arguments, run without a shell.
  explicit OfficeServer(QStringList command);
  ~OfficeServer();
  OfficeServer(const OfficeServer&) = delete;
  OfficeServer& operator=(const OfficeServer&) = delete;

  // The server for officeProgram with its user profile in profileDir (made on
  // first use); null when there is no Python interpreter or no helper script.
  static std::unique_ptr<OfficeServer> ForOffice(const QString& officeProgram, const QString& profileDir);

  // False once the helper could not run at all (no UNO bridge for Python, an
  // interpreter that does not start, a suite that never accepts calls): the
  // caller then runs the suite once per file as before.
  bool available() const;

  // Converts input into output with the suite's export filter (and its options),
  // within timeoutMs, start-up included. Fails with Unsupported when the server is
  // not available, Corrupt when the suite could not load or export the file,
  // Aborted when the time ran out (helper and suite killed), Internal when the
  // helper died during the request.
  Status Convert(const QString& input, const QString& output, const QString& filter,
                 const QString& filterOptions, int timeoutMs);

  // Office processes started so far, as the helper reported them.
  int OfficeStarts() const;
  // The running office process's id, 0 before the first start.
  qint64 OfficePid() const;

  // Asks the helper to quit the suite and waits for both; kills them when they
  // do not end in time. The next Convert starts them again.
  void Stop();

 private:
  enum class Read { Line, Eof, Timeout };
  bool Start();
  bool Running();
  Read ReadLine(const QDeadlineTimer& deadline, QByteArray& line);
  void NoteOffice(qint64 pid);
  void Kill();

  const QStringList m_command;
  mutable std::mutex m_mutex;
  pid_t m_pid = 0;
  int m_fd = -1;
  QByteArray m_buffer;
  bool m_unavailable = false;
  int m_starts = 0;
  qint64 m_officePid = 0;
};

}  // namespace tavik
