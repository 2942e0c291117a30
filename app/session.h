// The long-lived part of the program behind the main window: the shared state,
// the log and the files opened at start-up. The main window's initialization
// runs these steps in order and does the widget steps itself; tavik-cli uses
// the same steps without a window.
#pragma once

#include "app/message_log.h"
#include "common/shared_state.h"

#include <QFile>

namespace tavik {

class Session {
 public:
  Session(SharedState& state, MessageLog& log) : m_state(state), m_log(log) {}
  ~Session();

  SharedState& state() { return m_state; }
  MessageLog& log() { return m_log; }

  // The start values of the shared state (everything but SetupDir, which the
  // command line decides). The start-up directory is the working directory.
  void ApplyStartValues();

  // Creates "Tavik.log" and the empty "Schema.txt" in OutputDir, emptying older
  // ones. Messages logged before this reach the panes only.
  void OpenLogFiles();

  // Closes "Schema.txt" and then the log file, each only when open.
  void CloseFiles();

 private:
  SharedState& m_state;
  MessageLog& m_log;
  QFile m_schema;
};

}  // namespace tavik
