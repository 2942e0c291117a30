// tavik-cli setupdir: where the stores are, so a script (the desktop launcher
// among them) can use the same directory.
#include "cli/commands.h"

namespace tavik::cli {

int RunSetupDirCommand(Context& ctx, const QStringList& args) {
  if (!args.isEmpty()) {
    ctx.err << "tavik-cli: setupdir takes no arguments\n";
    return kExitUsage;
  }
  ctx.out << ctx.setupDir << '\n';
  return kExitOk;
}

}  // namespace tavik::cli
