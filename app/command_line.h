// The program's command line: splitting the process command line into
// arguments and reading them into the shared settings. There is no quoting:
// blanks and tabs always end an argument.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "common/shared_state.h"

namespace tavik {

// Splits `commandLine` (the text after the program name) into arguments. The
// result holds an empty element 0 followed by the arguments in order; at most
// `maxArgs` arguments are taken and the rest of the line is ignored.
QStringList SplitCommandLine(const QString& commandLine, int maxArgs = 10);

// The process command line as this platform has it: the program's arguments
// (without the program name) joined by single blanks.
QString ProcessCommandLine(const QStringList& argumentsWithoutProgram);

// The setup directory the whole of `args` names: the value of the last
// "-setupdir" that is read with its value, else `startDir`.
QString CommandLineSetupDir(const QStringList& args, const QString& startDir);

// Reads `args` (element 0 ignored) into `state`. Options match without regard to
// case and take their values as typed. An unknown argument is passed to
// `reportUnknown` (which logs it, and may create the main window). Reading ends
// quietly when an option's value or the next option lies past the last argument;
// what was assigned before stays. SetupDir becomes CommandLineSetupDir before
// the first argument is read, so a main window made on behalf of an unknown
// argument already opens its stores where "-setupdir" says.
void ReadCommandLineOptions(const QStringList& args, SharedState& state,
                            const std::function<void(const QString&)>& reportUnknown);

}  // namespace tavik
