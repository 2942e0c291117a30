// The working lists mirror the list boxes except after Add, which changes the
// boxes only (as the original commands do); Apply reads the boxes, so what is
// saved is always what is shown.
#include "options/word_index_page.h"

#include <QDir>

#include "common/paths.h"
#include "options/extensions.h"
#include "options/volumes.h"

namespace tavik {

namespace {

// How the chooser shows a deposit directory: without the trailing "/" that
// DepositDir carries, except for the root itself.
QString ChooserPath(const QString& dir) {
  if (dir.isEmpty()) return dir;
  const QString clean = QDir::cleanPath(dir);
  // cleanPath drops the trailing slash, e.g. "/data/out/" is shown as "/data/out"; an empty result
  // is shown as the root.
  return clean.isEmpty() ? QStringLiteral("/") : clean;
}

}  // namespace

WordIndexPage::WordIndexPage(SharedState& state, OptionsStore* store) : m_state(state), m_store(store) {
  // Starting from DepositDir lets the choosers show the current deposit directory before the user
  // touches them.
  FollowDepositDir();
}

std::optional<QString> WordIndexPage::cmdAdd_Click() {
  const QString t = txtFT;
  // Returning nullopt tells the caller not to add the text to the filter's "Available" list
  // either.
  if (ListAvailableFT.items().contains(t, Qt::CaseSensitive)) return std::nullopt;
  ListAvailableFT.Append(t);
  txtFT.clear();
  return t;
}

void WordIndexPage::cmdDelete_Click() {
  ListAvailableFT.RemoveSelected();
  // Retaking from the box also brings in any text Add appended to it earlier.
  AvailableExtensions = ListAvailableFT.items();
}

void WordIndexPage::cmdAvailableToIndex_Click() {
  // Both working lists are retaken from the boxes, which also carries over earlier Adds.
  MoveSelected(ListAvailableFT, ListIndexFT);
  IndexExtensions = ListIndexFT.items();
  AvailableExtensions = ListAvailableFT.items();
}

void WordIndexPage::cmdIndexToAvailable_Click() {
  MoveSelected(ListIndexFT, ListAvailableFT);
  AvailableExtensions = ListAvailableFT.items();
  IndexExtensions = ListIndexFT.items();
}

bool WordIndexPage::isValidDatasource(const QString& fileName) const {
  // Reads the box rather than IndexExtensions, so the test follows moves made before Apply.
  return ContainsAnyExtension(fileName, ListIndexFT.items());
}

void WordIndexPage::DriveDeposit_Change(const QString& root) {
  if (!IsVolumeReady(root)) return;
  DriveDeposit = root;
  // Choosing a volume also makes its root the deposit directory.
  DirDeposit_Change(root);
}

void WordIndexPage::DirDeposit_Change(const QString& path) {
  if (path.isEmpty()) return;
  // The chooser gets the cleaned form while the shared state gets `path` as given.
  DirDeposit = ChooserPath(path);
  ChooseDepositDir(m_state, path);
  // The restore button follows DepositDir, so it is set only after ChooseDepositDir.
  SetRestoreButton();
}

void WordIndexPage::FollowDepositDir() {
  DirDeposit = ChooserPath(m_state.DepositDir);
  const QString root = VolumeRootOf(DirDeposit);
  // DriveDeposit holds the root without its slash except for "/": "/media/stick/" becomes
  // "/media/stick", "/" stays.
  DriveDeposit = root.size() > 1 && root.endsWith(QLatin1Char('/')) ? root.chopped(1) : root;
}

void WordIndexPage::SetRestoreButton() {
  // A null store leaves the button off.
  cmdRestoreEnabled = m_store != nullptr && m_store->HasRestoreRecord(m_state.DepositDir);
}

QString WordIndexPage::GetCurrentDrive() const {
  // Adds back the slash FollowDepositDir took off.
  if (!DriveDeposit.isEmpty()) return WithTrailingSlash(DriveDeposit);
  const QString root = VolumeRootOf(m_state.DepositDir);
  return root.isEmpty() ? QStringLiteral("/") : root;
}

bool WordIndexPage::LoadWordIndexSetting() {
  QString kept;
  const bool loaded = m_store != nullptr && m_store->LoadWordIndexSetting(kept);
  // On a failed read the setting and the text box become empty; on success surrounding spaces are
  // dropped.
  WordIndexSetting = loaded ? kept.trimmed() : QString();
  txtWordIndexServer = WordIndexSetting;
  return loaded;
}

Status WordIndexPage::ApplyWordIndexSetting() {
  const QString typed = txtWordIndexServer.trimmed();
  // An unchanged setting, compared after trimming, neither saves nor changes the status line.
  if (typed == WordIndexSetting) return Status::Ok();
  const Status kept = m_store != nullptr ? m_store->SaveWordIndexSetting(typed)
                                         : Status::Error(ErrorKind::IoError,
                                                         QStringLiteral("The personal store is not open."));
  if (!kept.ok()) {
    // The text box keeps what was typed and WordIndexSetting keeps the old value, so Cancel still
    // has it.
    lblWordIndexStatus = kept.message();
    return kept;
  }
  WordIndexSetting = typed;
  // Storing the trimmed text back shows exactly what was kept.
  txtWordIndexServer = typed;
  lblWordIndexStatus = QStringLiteral("Saved: Tavik uses this word index from its next start.");
  return kept;
}

WordIndexPage::Snapshot WordIndexPage::Save() const {
  return {ListIndexFT.items(), ListAvailableFT.items(), IndexExtensions, AvailableExtensions, DirDeposit,
          DriveDeposit,        m_state.DepositChosen,   WordIndexSetting};
}

void WordIndexPage::Restore(const Snapshot& s) {
  IndexExtensions = s.indexWorking;
  ListIndexFT.SetItems(s.indexBox);
  AvailableExtensions = s.availableWorking;
  ListAvailableFT.SetItems(s.availableBox);
  // An empty snapshot directory leaves the current one, since DirDeposit_Change ignores empty
  // paths.
  DirDeposit_Change(s.dirDeposit);
  DriveDeposit = s.driveDeposit;
  // Written after the directory so the snapshot's flag wins over whatever ChooseDepositDir set.
  m_state.DepositChosen = s.depositChosen;
  WordIndexSetting = s.wordIndexSetting;
  txtWordIndexServer = s.wordIndexSetting;
}

void WordIndexPage::TakeLists() {
  AvailableExtensions = ListAvailableFT.items();
  IndexExtensions = ListIndexFT.items();
}

}  // namespace tavik
