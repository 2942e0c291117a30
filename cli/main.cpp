// Entry of tavik-cli.
#include <QCoreApplication>
#include <cstdio>

#include "cli/cli.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  return tavik::cli::Run(QCoreApplication::arguments().mid(1), out, err);
}
