// The pointer shown while a command runs: the hour-glass, or the arrow with the
// hour-glass while a view loads (the window stays usable). Restored when the
// guard ends, however the command ends.
#pragma once

#include <QApplication>

namespace tavik {

class WaitCursor {
 public:
  explicit WaitCursor(Qt::CursorShape shape = Qt::WaitCursor) { QApplication::setOverrideCursor(shape); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace tavik
