// Running a helper program (legacy .doc converters, the office suite) as a child
// process: an argument vector and never a shell, no input, its diagnostics
// discarded, a time bound and an output bound. On timeout the child's whole
// process group is killed, so helpers that start helpers do not linger.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "common/result.h"

namespace tavik {

struct ToolLimits {
  int timeoutMs;
  qint64 maxOutputBytes;
};

// The full path of a program found on PATH, or "" when there is none.
QString FindProgram(const QString& name);

// One of our own helpers (`name`): next to the running program, in its
// libexec/tavik folder, in the installed helper folder, then at `buildPath`
// (the build or source tree). "" when none is there, or none is executable
// when `executable` is asked.
QString FindOwnHelper(const QString& name, const QString& buildPath, bool executable);

// Runs program with arguments and returns what it wrote to stdout when it exits
// with code 0. Fails with NotFound (cannot start), Aborted (timed out; killed),
// Unsupported (more output than allowed; killed) or Internal (crashed or exited
// with another code), each naming the program.
Result<QByteArray> RunTool(const QString& program, const QStringList& arguments, const ToolLimits& limits);

// The name to give a child program for a file: its absolute path. An argument
// vector is made from text as UTF-8, so it cannot carry a name whose bytes are not
// UTF-8; such a file is handed over as a symbolic link with a plain name (keeping
// the extension) in a private directory that lives as long as this object.
class ChildFileArgument {
 public:
  explicit ChildFileArgument(const QString& path);
  // The path to pass; "" when the link could not be made.
  const QString& path() const { return m_path; }

 private:
  std::unique_ptr<QTemporaryDir> m_dir;
  QString m_path;
};

}  // namespace tavik
