// Text of a PDF document through poppler-cpp, page by page in reading order. The
// library's own diagnostics never reach stderr: they are caught and the first of
// them explains a failure.
#pragma once

#include <QByteArray>
#include <QString>

#include "common/result.h"

namespace tavik {

// Pages are separated by a line end. Fails with Corrupt when poppler cannot load
// the file (damaged, truncated, not a PDF), Unsupported when it is password
// protected or larger than kMaxDocumentBytes.
//
// A PDF can make the parser inflate gigabytes or loop, and the parser offers no
// bound of its own, so the reading runs in the child program tavik-pdftext under
// the time and output bounds of every helper program (Aborted past the time). Only
// when that program is not to be found is the file read in this process.
Result<QString> PdfToText(const QString& path);

// The reading itself, in this process without a time bound (what the child runs).
Result<QString> PdfToTextInProcess(const QString& path);

// The child's answer on its standard output: "T" and the UTF-8 text, or "E", the
// ErrorKind as a decimal number, a blank and the UTF-8 reason.
QByteArray EncodePdfAnswer(const Result<QString>& text);
Result<QString> DecodePdfAnswer(const QByteArray& answer);

// The child program: next to the running program, in the installed helper
// directory, or in the build tree; "" when there is none.
QString PdfHelperProgram();

}  // namespace tavik
