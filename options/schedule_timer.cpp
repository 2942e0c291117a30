// The run guard matters because LogMessage lets events run: a tick nested in
// the first log line would otherwise see IndexBusy still clear and start a
// second creation before the first one has set it.
#include "options/schedule_timer.h"

#include <utility>

namespace tavik {

ScheduleTimer::ScheduleTimer(Options& options, const SharedState& state, LogSink& log,
                             std::function<void()> createIndex)
    : m_options(options), m_state(state), m_log(log), m_createIndex(std::move(createIndex)) {}

bool ScheduleTimer::Tick() {
  if (m_running || !m_options.isScheduledUpdate() || m_state.IndexBusy) return false;
  const QDateTime now = m_options.clock().Now();
  const int h = now.time().hour();
  const QDate today = now.date();
  m_options.UpdateScheduleDate(today.day(), today.month(), today.year());
  if (!m_options.isTime(h, today.day(), today.month(), today.year()) || m_state.IndexBusy) return false;

  m_running = true;
  m_log.LogMessage(QStringLiteral("Scheduled word index update in progress."), kOutputLog);
  if (m_createIndex) m_createIndex();
  m_log.LogMessage(QStringLiteral("Scheduled word index update completed."), kOutputLog);
  m_options.ResetSchedule();
  m_running = false;
  return true;
}

}  // namespace tavik
