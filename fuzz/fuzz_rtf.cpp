// RTF documents: the whole input is the file's bytes.
#include <cstddef>
#include <cstdint>

#include "indexer/convert/rtf_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView rtf(reinterpret_cast<const char*>(data), qsizetype(size));
  (void)tavik::RtfToText(rtf, QStringLiteral("fuzz.rtf"));
  return 0;
}
