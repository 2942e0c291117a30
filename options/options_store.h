// What the options need from the personal store: the two persistent extension
// lists, the setting that names the word index, and the question whether files
// moved into a directory can be moved back. The personal store implements it through an adapter; tests use a
// store in memory.
#pragma once

#include <QString>
#include <QStringList>

#include "common/result.h"

namespace tavik {

class OptionsStore {
 public:
  virtual ~OptionsStore() = default;
  // Reads both lists. False when the store failed; the lists then hold what
  // was read before the failure.
  virtual bool LoadExtensionLists(QStringList& available, QStringList& indexed) = 0;
  // Replaces both lists. False when either failed to save (the store logs the
  // specific warning).
  virtual bool SaveExtensionLists(const QStringList& available, const QStringList& indexed) = 0;
  // The kept word index setting ("" for none); false when it cannot be read.
  virtual bool LoadWordIndexSetting(QString& setting) = 0;
  // Keeps the setting; the reason, with nothing kept, when the store refuses it
  // (a password in it, a text that names no connection) or cannot write it.
  virtual Status SaveWordIndexSetting(const QString& setting) = 0;
  // True when at least one restore record names `newPath` as where its file went.
  virtual bool HasRestoreRecord(const QString& newPath) = 0;
};

}  // namespace tavik
