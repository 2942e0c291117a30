// The subcommands of tavik-cli, one file each; cli.cpp lists them.
#pragma once

#include "cli/cli.h"

namespace tavik::cli {

int RunStats(Context& ctx, const QStringList& args);
int RunSetupDirCommand(Context& ctx, const QStringList& args);
int RunIndexServerCommand(Context& ctx, const QStringList& args);

}  // namespace tavik::cli
