// Whole .docx and .odt files: the input is written to a scratch file and read as
// both kinds, so the zip layer (entry lookup, size and ratio bounds, the byte
// budget) and the choice of parts see damaged archives.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness_support.h"
#include "indexer/convert/office_xml_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = tavik::fuzz::WriteScratch(
      QStringLiteral("input.zip"), QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
  (void)tavik::DocxToText(path);
  (void)tavik::OdtToText(path);
  return 0;
}
