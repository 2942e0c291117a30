// Entry of tavik-cli.
#include <QCoreApplication>
#include <cstdio>

#include "cli/cli.h"
#include "common/paths.h"
#include "common/time_zone.h"

int main(int argc, char* argv[]) {
  tavik::PinLocalTimeZone();
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  // Arguments are decoded like file names, so a folder whose name is not UTF-8
  // can be given to index.
  QStringList args;
  for (int i = 1; i < argc; ++i) args << tavik::PathFromBytes(argv[i]);
  return tavik::cli::Run(args, out, err);
}
