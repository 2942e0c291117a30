// The run guard matters because LogMessage lets events run: a tick nested in
// the first log line would otherwise see IndexBusy still clear and start a
// second creation before the first one has set it.
#include "options/schedule_timer.h"

#include <utility>

namespace tavik {

ScheduleTimer::ScheduleTimer(Schedule& schedule, const SharedState& state, const Clock& clock,
                             LogSink& log, std::function<void()> createIndex)
    : m_schedule(schedule),
      m_state(state),
      m_clock(clock),
      m_log(log),
      m_createIndex(std::move(createIndex)) {}

bool ScheduleTimer::TimerSchedule_Timer() {
  if (m_running || !m_schedule.isScheduledUpdate() || m_state.IndexBusy) return false;
  const QDateTime now = m_clock.Now();
  const int h = now.time().hour();
  const QDate today = now.date();
  m_schedule.UpdateScheduleDate(today.day(), today.month(), today.year());
  if (!m_schedule.isTime(h, today.day(), today.month(), today.year()) || m_state.IndexBusy) return false;

  m_running = true;
  m_log.LogMessage(QStringLiteral("Scheduled word index update in progress."), kOutputLog);
  if (m_createIndex) m_createIndex();
  m_log.LogMessage(QStringLiteral("Scheduled word index update completed."), kOutputLog);
  m_schedule.ResetSchedule();
  m_running = false;
  return true;
}

}  // namespace tavik
