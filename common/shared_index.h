// This workstation's view of a word index that several workstations share. A
// source is stored under a name that means the same file on every workstation
// (a share's own name, or a local path tagged with its host), and each
// workstation maps the names back to its own paths. The one-person index has no
// such view: its sources are stored under their local paths as they stand.
#pragma once

#include <QString>
#include <optional>

namespace tavik {

class SharedIndexView {
 public:
  virtual ~SharedIndexView() = default;
  // The name a local path is stored under. Never fails: a path this workstation
  // cannot name otherwise is stored as its own local path, tagged with its host.
  virtual QString StoredName(const QString& localPath) const = 0;
  // This workstation's path for a stored name, or nothing when the name is
  // not here: a share not mounted now, another host's local path, or a name
  // this workstation cannot read.
  virtual std::optional<QString> LocalPath(const QString& storedName) const = 0;
  // Whether this user may read the local file through this workstation's own
  // mount (a search shows, and the viewer opens, nothing else).
  virtual bool MayRead(const QString& localPath) const = 0;
  // Reads again what the mapping rests on (the mount table), so a share mounted
  // or unmounted since is seen.
  virtual void Refresh() = 0;
};

}  // namespace tavik
