// Mounted volumes as the deposit choosers show them, and the questions the
// copy and move of results ask about the deposit volume. A volume is named by
// its root path; the chooser shows it as "root [label]".
#pragma once

#include <QString>
#include <vector>

namespace tavik {

struct Volume {
  QString root;   // mount point, e.g. "/" or "/media/stick"
  QString label;  // volume name, else the device
  QString Caption() const { return root + QStringLiteral(" [") + label + QLatin1Char(']'); }
};

// The mounted, valid volumes in the order the system lists them.
std::vector<Volume> MountedVolumes();

// True when the volume at `root` can be read now (a removable drive with no
// medium, or a mount that went away, cannot).
bool IsVolumeReady(const QString& root);

// The root of the volume holding `path`, ending in "/"; empty when the path
// lies on no volume the system reports.
QString VolumeRootOf(const QString& path);

// Bytes available to this user on the volume at `root`; -1 when it cannot be
// asked.
qint64 FreeBytes(const QString& root);

}  // namespace tavik
