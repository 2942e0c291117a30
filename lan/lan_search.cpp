// LAN discovery and the walk over its resources. The resource texts come from
// outside the program, so each is cleaned of control characters before use.
#include "lan/lan_search.h"

#include <dirent.h>

#include <QFile>
#include <cerrno>

#include "common/paths.h"

namespace tavik {

QString LanResourcePath(const QString& resourceText) {
  QString kept;
  const qsizetype used = resourceText.size() - 1;  // the terminating character is never used
  for (qsizetype i = 0; i < used; ++i) {
    const char16_t c = resourceText[i].unicode();
    // A mount point's name is kept as it is, letters beyond ASCII and undecodable
    // bytes (PathFromBytes) included: dropping them would name another folder.
    if (c >= u' ' && c != 0x7F) kept += QChar(c);
  }
  // Only blanks are trimmed: every other white-space character was dropped above.
  qsizetype first = 0;
  qsizetype last = kept.size();
  while (first < last && kept[first] == u' ') ++first;
  while (last > first && kept[last - 1] == u' ') --last;
  return kept.mid(first, last - first) + QLatin1Char('/');
}

bool IsReachablePath(const QString& path) {
  if (path.isEmpty()) return false;
  DIR* dir = ::opendir(PathBytes(path).constData());
  if (!dir) return false;
  errno = 0;
  // The first entry or the end of the listing: either answer will do, an error not.
  const bool ok = ::readdir(dir) != nullptr || errno == 0;
  ::closedir(dir);
  return ok;
}

void LanSearch::SetSearchLan(bool on) { m_state.SearchLAN = on; }

Status LanSearch::FindLanResources() {
  m_resources.clear();
  m_count = 0;
  Result<int> found = m_library.FindResources();
  if (!found) return found.status();
  m_count = *found;
  m_log.LogMessage(QStringLiteral("Found %1 LAN resources.").arg(m_count), kOutputLog);
  Status status;
  for (int i = 1; i <= m_count; ++i) {
    Result<QString> text = m_library.GetResource(i - 1);
    if (!text) {
      status = text.status();
      m_resources.clear();
      m_count = 0;
      break;
    }
    m_resources << LanResourcePath(*text);
  }
  m_library.FreeResources();
  return status;
}

void LanSearch::SearchLanResources(const DirectoryWalk& walk) {
  for (const QString& path : m_resources) {
    m_log.LogMessage(QStringLiteral("Searching : ") + path, kIndexLog);
    m_pump.ProcessEvents();
    if (IsReachablePath(path)) walk(path);
  }
}

void LanSearch::WalkIndexSources(const DirectoryWalk& walk) {
  if (!m_state.SearchLAN) {
    walk(m_state.SearchDir);
    return;
  }
  const Status found = FindLanResources();
  if (!found.ok()) {
    m_log.LogMessage(QStringLiteral("ERROR: Failed to find LAN resources: ") + found.message(), kIndexLog);
    return;
  }
  if (m_resources.isEmpty()) {
    m_log.LogMessage(kNoLanShares, kIndexLog);
    return;
  }
  SearchLanResources(walk);
}

}  // namespace tavik
