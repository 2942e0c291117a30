// One path helper: directory texts in the shared state always end in "/".
#pragma once

#include <QString>

namespace tavik {

// The directory with "/" appended when it does not already end in one.
QString WithTrailingSlash(const QString& dir);

// The current working directory followed by "/" (a root directory gives "//",
// as the start-up rule appends without looking).
QString StartupDirectory();

}  // namespace tavik
