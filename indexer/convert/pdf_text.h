// Text of a PDF document through poppler-cpp, page by page in reading order. The
// library's own diagnostics never reach stderr: they are caught and the first of
// them explains a failure.
#pragma once

#include "common/result.h"

#include <QString>

namespace tavik {

// Pages are separated by a line end. Fails with Corrupt when poppler cannot load
// the file (damaged, truncated, not a PDF), Unsupported when it is password
// protected or larger than kMaxDocumentBytes.
Result<QString> PdfToText(const QString& path);

}  // namespace tavik
