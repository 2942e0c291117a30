// The file-system test of whether an indexed source is gone, for pruning the word
// index: only a path that is definitely absent may lose its words, never one on an
// unmounted share or below a directory that cannot be listed.
#pragma once

#include <QString>
#include <functional>

#include "common/path_state.h"

namespace tavik {

// Absent only on ENOTDIR (a component is a plain file), or on ENOENT when the path
// is not below a mount point whose file system is missing (as `underMissingMount`
// tells, when given) and either the path's own directory exists and can be
// listed, or the nearest existing directory above it can be listed and is not
// empty (an empty one may be an unmounted share's mount point).
PathState ProbeSourcePath(const QString& path,
                          const std::function<bool(const QString&)>& underMissingMount = {});

}  // namespace tavik
