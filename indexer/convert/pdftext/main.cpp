// tavik-pdftext -- FILE: the text of one PDF, read in a process of its own so the
// indexer can stop a reading that takes too long. Writes the answer of
// EncodePdfAnswer to standard output and exits 0; anything else is a failure.
#include <cstdio>
#include <cstring>

#include "common/paths.h"
#include "indexer/convert/pdf_text.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--") != 0) {
    std::fputs("usage: tavik-pdftext -- FILE\n", stderr);
    return 2;
  }
  const QByteArray answer = tavik::EncodePdfAnswer(tavik::PdfToTextInProcess(tavik::PathFromBytes(argv[2])));
  const bool written =
      std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout) == size_t(answer.size());
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}
