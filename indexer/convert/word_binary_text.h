// Text of a Word 97-2003 (.doc) document through the antiword program, or through
// catdoc when antiword refuses the file (it does so for some very short documents).
// Both run as bounded child processes (child_process.h).
#pragma once

#include <QString>

#include "common/compound_file_signature.h"
#include "common/result.h"

namespace tavik {

// Fails with Corrupt when the file is not a compound file, Unsupported when
// neither program is installed, and with the last program's failure (its exit
// code, a timeout) when both refuse the file.
Result<QString> WordBinaryToText(const QString& path);

}  // namespace tavik
