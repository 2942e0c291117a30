// tavik-cli: the headless program over the same core as the window. Global
// options come before the subcommand; usage errors exit 2 with one line on
// standard error.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <vector>

namespace tavik {
class SetupDirLock;
}

namespace tavik::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct Context {
  QString setupDir;  // ends in "/"
  QTextStream& out;
  QTextStream& err;
};

struct Command {
  QString name;
  QString usage;    // arguments after the name, for --help
  QString summary;  // one line for --help
  std::function<int(Context&, const QStringList&)> run;
};

// The subcommands in the order --help lists them.
const std::vector<Command>& Commands();

// Takes the setup directory's lock for a command that uses the stores; false, with
// the reason on standard error, when another program holds it.
bool LockSetupDir(Context& ctx, SetupDirLock& lock);

// Runs the program with `args` (without the program name).
int Run(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace tavik::cli
