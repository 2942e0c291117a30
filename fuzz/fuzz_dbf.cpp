// dBASE and FoxPro tables with their memo files: the input holds three parts
// (the .dbf, a .dbt and an .fpt; see SplitParts), written as one table in an
// otherwise empty scratch directory (an empty memo part writes no file). The
// directory is read through each dBASE/FoxPro connect string's reader.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness_support.h"
#include "indexer/tables/table_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavik::fuzz;
  const auto parts = SplitParts(data, size, 3);
  ClearScratch();
  WriteScratch(QStringLiteral("t.dbf"), parts[0]);
  if (!parts[1].isEmpty()) WriteScratch(QStringLiteral("t.dbt"), parts[1]);
  if (!parts[2].isEmpty()) WriteScratch(QStringLiteral("t.fpt"), parts[2]);
  WalkTables(ScratchDir(), QStringLiteral("dBASE IV;"));
  return 0;
}
