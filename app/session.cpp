#include "app/session.h"

#include "common/paths.h"

namespace tavik {

Session::~Session() { CloseFiles(); }

void Session::ApplyStartValues() {
  const QString startDir = StartupDirectory();
  m_state.QueryText.clear();
  m_state.QueryType = kAllWords;
  m_state.UseThesaurus = false;
  m_state.SearchLAN = false;
  m_state.IgnoreMaxResults = false;
  m_state.MaxResults = 100;
  m_state.SearchBusy = false;
  m_state.IndexBusy = false;
  m_state.SearchDir = startDir;
  m_state.DepositDir = startDir;
  m_state.TempDir = startDir;
  m_state.OutputDir = startDir;
}

void Session::OpenLogFiles() {
  if (!m_log.OpenLogFile(m_state.OutputDir))
    m_log.LogMessage(QStringLiteral("WARNING: Failed to create the log file in ") + m_state.OutputDir, kOutputLog);
  m_schema.setFileName(m_state.OutputDir + QStringLiteral("Schema.txt"));
  if (!m_schema.open(QIODevice::WriteOnly | QIODevice::Truncate))
    m_log.LogMessage(QStringLiteral("WARNING: Failed to create ") + m_schema.fileName(), kOutputLog);
}

void Session::CloseFiles() {
  if (m_schema.isOpen()) m_schema.close();
  m_log.CloseLogFile();
}

}  // namespace tavik
