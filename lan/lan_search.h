// The LAN part of index creation: discovering the shared resources through the
// network-resource library, and walking every reachable one with the caller's
// directory walk. Index creation itself (busy flag, buttons, abort) stays with
// its caller; this module only fills and walks the resource list.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "common/ports.h"
#include "common/result.h"
#include "common/shared_state.h"
#include "lan/network_resources.h"

namespace tavik {

// Index creation with "Search LAN" when no network share is mounted.
inline const QString kNoLanShares =
    QStringLiteral("No LAN resources are mounted: there is nothing to index on the LAN.");

// Indexes every accepted source below one directory path ending in "/".
using DirectoryWalk = std::function<void(const QString& dir)>;

// The directory path of one resource text: the last character is dropped, every
// control character is dropped, blanks are trimmed from both ends and "/" is
// appended. A one-character text gives "/".
QString LanResourcePath(const QString& resourceText);

// True when the file system can be asked for the first entry of `path` without
// an error, whatever the answer (an empty directory is reachable); false for a
// missing or unreadable directory, a file, or an empty path.
bool IsReachablePath(const QString& path);

class LanSearch {
 public:
  LanSearch(SharedState& state, NetworkResourceLibrary& library, LogSink& log, EventPump& pump)
      : m_state(state), m_library(library), m_log(log), m_pump(pump) {}

  // The "Search LAN" box: whether index creation walks the LAN's shares
  // instead of SearchDir.
  void SetSearchLan(bool on);

  // Discovery: replaces the resource list with the library's current answer
  // and logs "Found N LAN resources." to the output log. When the library fails
  // to enumerate or to fetch an entry, the list is left empty and that failure
  // comes back; the library is released whenever it enumerated.
  Status FindLanResources();

  // For every resource in list order: logs "Searching : " + path to the index
  // log, lets events run, and walks the path when it is reachable. An
  // unreachable path is passed over without a message. The abort flag is the
  // walk's to test; every resource is still announced.
  void SearchLanResources(const DirectoryWalk& walk);

  // What index creation walks: with SearchLAN set, discovery and then every
  // reachable resource (a discovery failure is logged to the index log as an
  // error and ends the LAN part; no resource at all logs kNoLanShares there);
  // otherwise SearchDir.
  void WalkIndexSources(const DirectoryWalk& walk);

  int LanResourceCount() const { return m_count; }
  // One directory path per resource, each ending in "/" (index 0 is the first).
  const QStringList& LanResources() const { return m_resources; }

 private:
  SharedState& m_state;
  NetworkResourceLibrary& m_library;
  LogSink& m_log;
  EventPump& m_pump;
  int m_count = 0;
  QStringList m_resources;
};

}  // namespace tavik
