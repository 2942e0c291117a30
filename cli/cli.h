// tavik-cli: the headless program over the same core as the window. Global
// options come before the subcommand; usage errors exit 2 with one line on
// standard error.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <vector>

#include "common/shared_state.h"

namespace tavik {
class Session;
}

namespace tavik::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct Context {
  QString setupDir;  // ends in "/"
  QTextStream& out;
  QTextStream& err;
  // The word index setting given: --index (a blank one included), else a
  // non-blank TAVIK_INDEX; with neither (origin None) the session takes the one
  // kept in the personal store, else the store in setupDir.
  QString wordIndex = QString();
  SharedState::IndexOrigin wordIndexOrigin = SharedState::IndexOrigin::None;
};

// The setting the context was given, into the state a session starts from.
void GiveWordIndex(const Context& ctx, SharedState& state);

// Where the state's word index is, for messages: "in SETUPDIR" or
// "on HOST/DB" (never a password).
QString WordIndexPlace(const SharedState& state);

struct Command {
  QString name;
  QString usage;    // arguments after the name, for --help
  QString summary;  // one line for --help
  std::function<int(Context&, const QStringList&)> run;
};

// The subcommands in the order --help lists them.
const std::vector<Command>& Commands();

// Takes the setup directory's lock for a command that writes the stores; false,
// with the reason on standard error, when another program holds it.
bool LockSetupDir(Context& ctx, Session& session);

// What decides the setup directory when --setupdir is not given: the per-user
// directory the environment names, prepared with the read-only stores found in
// storeDirs (see app/user_setup_dir.h).
struct Installation {
  QProcessEnvironment env;
  QStringList storeDirs;
};

// This process's environment and the stores beside this program.
Installation ThisInstallation();

// Runs the program with `args` (without the program name).
int Run(const QStringList& args, QTextStream& out, QTextStream& err);
int Run(const QStringList& args, QTextStream& out, QTextStream& err, const Installation& installation);

}  // namespace tavik::cli
