// What can be said about a stored source's path when deciding whether to drop it:
// the word index asks, the file-system probe (lan/source_probe.h) answers.
#pragma once

namespace tavik {

enum class PathState {
  Exists,
  Absent,   // definitely gone
  Unknown,  // cannot tell (unreadable directory, unreachable share, I/O error)
};

}  // namespace tavik
