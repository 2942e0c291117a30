// The "Word Index" tab: the extension lists that decide which files the
// indexer takes, the deposit directory that copied and moved results go to,
// and the shared word index. List commands take effect at once; the deposit
// directory changes as soon as a directory is chosen; the word index setting is
// kept at Apply and used from the next start (the open index cannot be swapped
// under a running search or index creation).
// A presentation model: it keeps the dialog's control names.
#pragma once

#include <QStringList>
#include <functional>
#include <optional>

#include "common/shared_state.h"
#include "options/list_box.h"
#include "options/options_store.h"

namespace tavik {

class WordIndexPage {
 public:
  // `store` may be null (no personal store): the restore button stays off.
  WordIndexPage(SharedState& state, OptionsStore* store);

  // Controls.
  ListBoxState ListAvailableFT;  // "Available"
  ListBoxState ListIndexFT;      // "To Index"
  QString txtFT;
  QString DirDeposit;    // the chosen directory as the chooser shows it
  QString DriveDeposit;  // root of the chosen volume
  bool cmdRestoreEnabled = false;

  // The shared word index: a libpq connection string, blank for this
  // computer's own store. As typed; as last kept (what Cancel goes back to);
  // what Test or Apply last said about it; the start-up line naming the index
  // in use now.
  QString txtWordIndexServer;
  QString WordIndexSetting;
  QString lblWordIndexStatus;
  QString lblWordIndexInUse;

  // Working lists, saved to the personal store at Apply.
  QStringList AvailableExtensions;
  QStringList IndexExtensions;

  // Add: appends txtFT to "Available" unless it is there already (exact,
  // case-sensitive; "To Index" is not searched) and empties txtFT. Returns the
  // text added, which the caller also appends to the filter's "Available".
  std::optional<QString> cmdAdd_Click();
  // Delete: removes the selected "Available" items; AvailableExtensions follows.
  void cmdDelete_Click();
  // ">>>" and "<<<": move the selected items to the end of the other list in
  // list order (no duplicate check); both working lists follow.
  void cmdAvailableToIndex_Click();
  void cmdIndexToAvailable_Click();

  // True when some "To Index" item (as on the screen, applied or not) occurs
  // in the bare file name, case-sensitively.
  bool isValidDatasource(const QString& fileName) const;
  QStringList DatasourceExtensions() const { return ListIndexFT.items(); }

  // A volume that cannot be read leaves the directory where it was.
  void DriveDeposit_Change(const QString& root);
  // DepositDir := path with "/" appended when missing, chosen by the user;
  // then SetRestoreButton.
  void DirDeposit_Change(const QString& path);
  // Points both choosers at DepositDir without changing it.
  void FollowDepositDir();
  void SetRestoreButton();
  // The deposit volume's root, ending in "/" ("/" when nothing better is known).
  QString GetCurrentDrive() const;

  // Start-up: the kept setting into the text box; false when it cannot be read.
  bool LoadWordIndexSetting();
  // Apply's step: keeps the typed setting when it differs from the kept one.
  // The store's reason when it refuses (the text then stays for correcting).
  Status ApplyWordIndexSetting();

  void SetStore(OptionsStore* store) { m_store = store; }
  OptionsStore* store() const { return m_store; }

  struct Snapshot {
    QStringList indexBox, availableBox;  // the list boxes as on the screen
    QStringList indexWorking, availableWorking;
    QString dirDeposit, driveDeposit;
    bool depositChosen = false;
    QString wordIndexSetting;
  };
  Snapshot Save() const;
  // Lists first; then the directory (which brings DepositDir and the restore
  // button along) and the volume it lies on.
  void Restore(const Snapshot& s);
  // Apply's list step: the working lists from the list boxes.
  void TakeLists();

 private:
  SharedState& m_state;
  OptionsStore* m_store;
};

}  // namespace tavik
