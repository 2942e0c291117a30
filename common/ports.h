// The three ports through which the core reaches the user interface. The GUI
// implements them over the main window; tavik-cli and the tests plug in their
// own (printing, recording, answering). Core code never includes a widget.
#pragma once

#include <QString>

namespace tavik {

// Display units of the message log: 1 the Search tab's pane, 2 the Index tab's
// pane, any other value (callers use 3) the output log.
inline constexpr int kSearchLog = 1;
inline constexpr int kIndexLog = 2;
inline constexpr int kOutputLog = 3;

// The one log routine. Implementations show the message, append it to the log
// file and let pending events run (so handlers may re-enter before it returns).
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void LogMessage(const QString& message, int unit) = 0;
  // A progress line is begun once and then rewritten in place; it is shown only,
  // never written to the log file, and pumps no events.
  virtual void ProgressStart(int unit) = 0;
  virtual void ProgressShow(const QString& text, int unit) = 0;
  virtual void LogSeparator() = 0;
  // Empties one pane (index creation and searches start with a clean pane).
  virtual void ClearLog(int unit) = 0;
};

// The points where a long operation lets the user interface run (abort polls,
// timers). Every such point in the core goes through this port.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void ProcessEvents() = 0;
};

// Message boxes. Tests answer them without blocking.
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };
enum class PromptIcon { None, Information, Question, Warning, Critical };

class PromptPort {
 public:
  virtual ~PromptPort() = default;
  virtual PromptAnswer Ask(const QString& title, const QString& text, PromptButtons buttons,
                           PromptIcon icon = PromptIcon::None) = 0;
  // A directory chooser opened at `start`: the directory the user chose, or an
  // empty text when the user cancelled. A port that cannot show one answers as
  // a cancel, so nothing is written where the user did not say.
  virtual QString AskDirectory(const QString& title, const QString& start) {
    (void)title;
    (void)start;
    return {};
  }
};

// Ports that do nothing, for callers that have no user interface to reach.
class NullLog final : public LogSink {
 public:
  void LogMessage(const QString&, int) override {}
  void ProgressStart(int) override {}
  void ProgressShow(const QString&, int) override {}
  void LogSeparator() override {}
  void ClearLog(int) override {}
};

class NullPump final : public EventPump {
 public:
  void ProcessEvents() override {}
};

}  // namespace tavik
