// Text decoding: the plain-text rule and its pieces over the whole input, a
// charset label and a code page number taken from the input's head, and line
// splitting of the result.
#include <cstddef>
#include <cstdint>

#include "indexer/convert/text_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavik;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  (void)DetectBom(bytes);
  (void)IsValidUtf8(bytes, false);
  (void)IsValidUtf8(bytes, true);
  (void)Utf8CutTailLength(bytes);
  (void)LooksBinary(bytes);
  const QString text = DecodePlainText(bytes);
  (void)SplitLines(text);
  (void)NormalizeLineEnds(text);

  // Head: a code page number (2 bytes) and a label of up to 15 bytes ended by NUL.
  if (size < 2) return 0;
  const int codePage = data[0] | (data[1] << 8);
  const CodePageDecoder decoder(codePage);
  const QByteArrayView rest = bytes.sliced(2);
  (void)decoder.Decode(rest);
  (void)CharsetOfCodePage(codePage);
  const qsizetype nul = rest.first(qMin<qsizetype>(rest.size(), 16)).indexOf('\0');
  if (nul >= 0) {
    QString out;
    (void)DecodeWithCharset(rest.sliced(nul + 1), rest.first(nul), out);
  }
  return 0;
}
