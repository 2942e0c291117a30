// Whole .xlsx workbooks: the input is written to a scratch file, opened as a
// workbook and every cell of every sheet is read, as indexing does. Only zip
// packages: anything else would go to the .xls library, which is not ours.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness_support.h"
#include "indexer/tables/table_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || data[0] != 'P' || data[1] != 'K' || data[2] != 3 || data[3] != 4) return 0;
  const QString path = tavik::fuzz::WriteScratch(
      QStringLiteral("input.xlsx"), QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
  tavik::fuzz::WalkTables(path, QString::fromLatin1(tavik::kExcelConnect));
  return 0;
}
