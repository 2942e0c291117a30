// Running a helper program (legacy .doc converters, the office suite) as a child
// process: an argument vector and never a shell, no input, its diagnostics
// discarded, a time bound and an output bound. On timeout the child's whole
// process group is killed, so helpers that start helpers do not linger.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "common/result.h"

namespace tavik {

struct ToolLimits {
  int timeoutMs;
  qint64 maxOutputBytes;
};

// The full path of a program found on PATH, or "" when there is none.
QString FindProgram(const QString& name);

// Runs program with arguments and returns what it wrote to stdout when it exits
// with code 0. Fails with NotFound (cannot start), Aborted (timed out; killed),
// Unsupported (more output than allowed; killed) or Internal (crashed or exited
// with another code), each naming the program.
Result<QByteArray> RunTool(const QString& program, const QStringList& arguments, const ToolLimits& limits);

}  // namespace tavik
