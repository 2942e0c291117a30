// `tavik-cli index [--lan] [DIR]`: the index creation of the Create button without
// a window. Log lines go to standard output, the progress line to standard error
// when that is a terminal; Ctrl+C acts as Abort.
#pragma once

#include "cli/cli.h"

namespace tavik::cli {

// Exit 0 when the walk ran to its end, 130 after Ctrl+C, 1 when the stores or the
// converter cannot be opened, 2 on a usage error.
int RunIndexCommand(Context& ctx, const QStringList& args);

}  // namespace tavik::cli
