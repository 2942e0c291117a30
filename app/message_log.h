// The message log: three panes chosen by display unit and the log file
// "Tavik.log". The pane texts, the latest-text selection and the progress-line
// bookkeeping are kept here, so they can be tested without a display; a view
// (the main window) only mirrors them.
//
// Per pane: LastText is the text most recently passed for that pane and
// SavedText the prefix a progress line is written behind. A line break in a
// pane is "\n" (one character), so selections count as the view counts.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "common/ports.h"

namespace tavik {

// What the main window shows of the panes.
class LogView {
 public:
  virtual ~LogView() = default;
  // Pane `box` (0 search, 1 index, 2 output) now holds `text`; its first `keep`
  // characters are unchanged. Then [selStart, selStart + selLength) is selected.
  virtual void UpdateBox(int box, const QString& text, int keep, int selStart, int selLength) = 0;
  // An immediate redraw of the window and its controls.
  virtual void Repaint() = 0;
};

// SavedText is always a prefix of the pane text and LastText a suffix of it, so
// both are kept as lengths: a message or a progress rewrite then changes only
// the pane's tail, in place, and costs the same however long the log has grown.
struct LogBox {
  QString text;
  int savedLength = 0;
  int lastLength = 0;

  QString SavedText() const { return text.left(savedLength); }
  QString LastText() const { return text.right(lastLength); }
  // The latest text is selected.
  int selStart() const { return int(text.size()) - lastLength; }
  int selLength() const { return lastLength; }
};

class MessageLog final : public LogSink {
 public:
  // `ensureWindow` creates the main window when it does not exist yet (its
  // initialization may log, re-entering this object); it may be empty.
  MessageLog(EventPump& pump, std::function<void()> ensureWindow = {});
  ~MessageLog() override;

  void SetView(LogView* view) { m_view = view; }
  void SetEnsureWindow(std::function<void()> ensureWindow) { m_ensureWindow = std::move(ensureWindow); }

  // LogSink: the one log routine and the progress lines.
  void LogMessage(const QString& message, int unit) override;
  void ProgressStart(int unit) override;
  void ProgressShow(const QString& text, int unit) override;
  void LogSeparator() override;
  void ClearLog(int unit) override { Reset(unit); }

  // Pane methods, each taking the pane's display unit last.
  void Show(const QString& text, int unit);
  void ShowInPlace(const QString& text, int unit);
  void Reset(int unit);
  void BeginInPlace(int unit);

  // Creates (or empties) "Tavik.log" in `outputDir`; false when it can't be opened.
  bool OpenLogFile(const QString& outputDir);
  void CloseLogFile();
  bool LogFileOpen() const { return m_file.isOpen(); }

  // Shows the view what it has not been shown yet. Pane changes reach the view
  // at most every few tens of milliseconds (and once more shortly after the
  // last), so a view read right after a burst of messages calls this first.
  void FlushView();

  int32_t MessageCount = 0;
  const LogBox& Box(int unit) const { return m_boxes[BoxIndex(unit)]; }
  static int BoxIndex(int unit) { return unit == kSearchLog ? 0 : unit == kIndexLog ? 1 : 2; }

 private:
  // Counts one message; true when the count reached a multiple of 15 (and restarted).
  bool CountMessage();
  // Replaces what follows SavedText with `tail` (LastText becomes `tail`) and
  // returns how much of the old text is unchanged.
  static int RewriteTail(LogBox& box, const QString& tail);
  // Hands a pane change (its first `keep` characters unchanged) to the view, at
  // once or, when the view was updated moments ago, a little later.
  void Publish(int unit, int keep);
  void WriteLine(const QString& line);

  EventPump& m_pump;
  std::function<void()> m_ensureWindow;
  LogView* m_view = nullptr;
  std::array<LogBox, 3> m_boxes;
  // Per box: -1 when the view is current, else the first position the view may
  // differ from (a skipped progress update changed only text behind SavedText).
  std::array<int, 3> m_pendingFrom{-1, -1, -1};
  QElapsedTimer m_sinceView;
  bool m_flushQueued = false;
  QObject m_timerContext;  // cancels a queued flush when the log goes away
  QFile m_file;
};

}  // namespace tavik
