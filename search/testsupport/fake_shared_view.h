// A shared-index view for tests: a path is stored under "n:" + path; paths in
// `elsewhere` are not on this workstation and paths in `denied` may not be read.
// Header only, like the other search test helpers.
#pragma once

#include <QSet>

#include "common/shared_index.h"

namespace tavik::test {

class FakeSharedView final : public SharedIndexView {
 public:
  QString StoredName(const QString& localPath) const override { return QStringLiteral("n:") + localPath; }
  std::optional<QString> LocalPath(const QString& storedName) const override {
    const QString path = storedName.mid(2);
    if (!storedName.startsWith(QLatin1String("n:")) || elsewhere.contains(path)) return std::nullopt;
    return path;
  }
  bool MayRead(const QString& localPath) const override {
    ++probes;
    return !denied.contains(localPath);
  }
  void Refresh() override {}

  QSet<QString> elsewhere, denied;
  mutable int probes = 0;
};

}  // namespace tavik::test
