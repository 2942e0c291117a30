// What the main window's schedule timer does on each tick (every 5000 ms): when
// the schedule is due and no index creation runs, announce the scheduled
// update, run the same index creation as the Create button, announce its end
// and move the schedule on. The clock and the index creation are passed in.
#pragma once

#include <functional>

#include "common/ports.h"
#include "common/shared_state.h"
#include "options/options.h"

namespace tavik {

class ScheduleTimer {
 public:
  // `createIndex` runs index creation to its end (or its abort) and returns.
  // The clock is the options' clock.
  ScheduleTimer(Options& options, const SharedState& state, LogSink& log, std::function<void()> createIndex);

  // One tick. Returns true when it ran a scheduled index creation. Ticks that
  // arrive while index creation runs (IndexBusy) or while this tick's own run
  // is under way (the log lines and the creation let events run) do nothing.
  bool Tick();

 private:
  Options& m_options;
  const SharedState& m_state;
  LogSink& m_log;
  std::function<void()> m_createIndex;
  bool m_running = false;
};

}  // namespace tavik
