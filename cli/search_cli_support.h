// What the search-side commands of tavik-cli share: a log and message boxes on
// standard error, Ctrl+C as the Stop button, one-line fields, and opening a
// setup directory's word index without creating one.
#pragma once

#include <QString>
#include <memory>

#include "app/session.h"
#include "cli/cli.h"
#include "common/ports.h"
#include "common/shared_state.h"
#include "options/clock.h"

namespace tavik::cli {

// Every message on its own line on standard error; progress lines are not shown.
class StderrLog final : public LogSink {
 public:
  explicit StderrLog(QTextStream& err) : m_err(err) {}
  void LogMessage(const QString& message, int unit) override;
  void ProgressStart(int) override {}
  void ProgressShow(const QString&, int) override {}
  void LogSeparator() override {}
  void ClearLog(int) override {}

 private:
  QTextStream& m_err;
};

// Message boxes have no one to answer them: the text goes to standard error and
// the answer is OK. Counts what it showed.
class StderrPrompt final : public PromptPort {
 public:
  explicit StderrPrompt(QTextStream& err) : m_err(err) {}
  PromptAnswer Ask(const QString& title, const QString& text, PromptButtons buttons,
                   PromptIcon icon) override;
  int shown = 0;

 private:
  QTextStream& m_err;
};

// While it lives, Ctrl+C clears SearchBusy at the search's next poll, as Stop
// does; a second Ctrl+C ends the program.
class StopOnInterrupt final : public EventPump {
 public:
  explicit StopOnInterrupt(SharedState& state);
  ~StopOnInterrupt() override;
  StopOnInterrupt(const StopOnInterrupt&) = delete;
  StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;
  void ProcessEvents() override;
  bool Interrupted() const;

 private:
  SharedState& m_state;
  struct Saved;
  std::unique_ptr<Saved> m_saved;
};

// The session of a command that only reads the stores: its log and message
// boxes on standard error, no events, no lock, SetupDir the context's.
struct ReadingSession {
  explicit ReadingSession(Context& ctx) : log(ctx.err), prompt(ctx.err) {
    state.SetupDir = ctx.setupDir;
    GiveWordIndex(ctx, state);
  }
  SharedState state;
  StderrLog log;
  StderrPrompt prompt;
  NullPump pump;
  SystemClock clock;
  Session session{state, log, pump, prompt, clock};
};

// The text with "\" written "\\" and tab, carriage return and line feed written
// "\t", "\r" and "\n", so that it fits on one line between tabs.
QString EscapeField(const QString& text);

// Opens the session's existing word index; false (with the reason on standard
// error) when there is none or it cannot be opened. A search never creates the
// store.
bool OpenExistingWordIndex(Context& ctx, Session& session);
// Opens the session's word index, creating it when missing; false (with the
// reason on standard error) when it cannot be opened.
bool OpenOrCreateWordIndex(Context& ctx, Session& session);

}  // namespace tavik::cli
