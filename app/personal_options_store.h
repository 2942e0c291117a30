// The options' view of the personal store: the two extension lists, the word
// index setting and the question whether a deposit directory holds moved files.
#pragma once

#include "options/options_store.h"
#include "storage/personal_store.h"

namespace tavik {

class PersonalOptionsStore final : public OptionsStore {
 public:
  explicit PersonalOptionsStore(PersonalStore& store) : m_store(store) {}
  bool LoadExtensionLists(QStringList& available, QStringList& indexed) override {
    return m_store.LoadExtensionLists(available, indexed);
  }
  bool SaveExtensionLists(const QStringList& available, const QStringList& indexed) override {
    return m_store.SaveExtensionLists(available, indexed);
  }
  bool LoadWordIndexSetting(QString& setting) override { return m_store.LoadWordIndexSetting(setting); }
  Status SaveWordIndexSetting(const QString& setting) override {
    return m_store.SaveWordIndexSetting(setting);
  }
  bool HasRestoreRecord(const QString& newPath) override { return m_store.HasRestoreRecord(newPath); }

 private:
  PersonalStore& m_store;
};

}  // namespace tavik
