// Test doubles for the options: a clock that says what the test sets, and an
// options store in memory that can be told to fail.
#pragma once

#include <QSet>
#include <ostream>

#include "common/testsupport/test_support.h"
#include "options/clock.h"
#include "options/options_store.h"

namespace tavik::test {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(QDateTime now = QDateTime(QDate(2000, 6, 5), QTime(9, 0))) : now(std::move(now)) {}
  QDateTime Now() const override { return now; }
  QDateTime now;
};

class MemoryOptionsStore final : public OptionsStore {
 public:
  bool LoadExtensionLists(QStringList& availableOut, QStringList& indexedOut) override {
    ++loads;
    if (failLoad) return false;
    availableOut = available;
    indexedOut = indexed;
    return true;
  }
  bool SaveExtensionLists(const QStringList& availableIn, const QStringList& indexedIn) override {
    ++saves;
    if (failSave) return false;
    available = availableIn;
    indexed = indexedIn;
    return true;
  }
  bool LoadWordIndexSetting(QString& setting) override {
    setting = wordIndex;
    return !failSettingLoad;
  }
  Status SaveWordIndexSetting(const QString& setting) override {
    if (!refusal.isEmpty()) return Status::Error(ErrorKind::Invalid, refusal);
    wordIndex = setting;
    ++settingSaves;
    return Status::Ok();
  }
  bool HasRestoreRecord(const QString& newPath) override { return restorePaths.contains(newPath); }

  QStringList available, indexed;
  QString wordIndex;
  QString refusal;  // when set, SaveWordIndexSetting refuses with this reason
  int settingSaves = 0;
  QSet<QString> restorePaths;
  bool failLoad = false, failSave = false, failSettingLoad = false;
  int loads = 0, saves = 0;
};

}  // namespace tavik::test
