// HTML pages: the charset declaration search, the decoding it chooses, and the
// text reader over the decoded page (and over the bytes read as Latin-1, so markup
// the decoding would have replaced reaches the reader too).
#include <cstddef>
#include <cstdint>

#include "indexer/convert/html_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  (void)tavik::DeclaredHtmlCharset(bytes);
  (void)tavik::HtmlToText(tavik::DecodeHtml(bytes));
  (void)tavik::HtmlToText(QString::fromLatin1(bytes));
  return 0;
}
