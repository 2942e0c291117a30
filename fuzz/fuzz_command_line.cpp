// The command line: split into arguments and read into the settings, with the
// first byte as the argument limit.
#include <cstddef>
#include <cstdint>

#include "app/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavik;
  if (size == 0) return 0;
  const int maxArgs = data[0] % 32;
  const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const QStringList args = SplitCommandLine(line, maxArgs);
  SharedState state;
  int unknown = 0;
  ReadCommandLineOptions(args, state, [&unknown](const QString&) { ++unknown; });
  (void)SplitCommandLine(ProcessCommandLine(args.mid(1)));
  return 0;
}
