// The copy, move and restore commands and their messages.
#include "results/result_files.h"

#include <QFileInfo>
#include <QSet>

#include "common/native_files.h"
#include "common/paths.h"
#include "options/volumes.h"
#include "results/query_text.h"
#include "search/source_access.h"
#include "storage/personal_store.h"
#include "storage/word_index.h"

namespace tavik {

namespace {
// Warning texts shared by several paths; kFailedToMove is logged both for results a query move
// could not look up and for a file that did not move.
const QString kFailedToMove = QStringLiteral("WARNING: Failed to move.");
const QString kFailedToCopy = QStringLiteral("WARNING: Failed to copy.");
// Logged when the file itself moved but renaming its word-index source entries failed; the move
// still counts as done.
const QString kFailedIndexUpdate = QStringLiteral("WARNING: Failed to update db=WordIndex; Table=Sources.");
}  // namespace

// Defaults are the real file system and FreeBytes for the free space. The deposit root is worked
// out again on every call from the current DepositDir, because the lambda reads m_state through
// this, so a newly chosen deposit is followed. The default chooser stores the picked directory in
// the shared state. Tests replace each of these through the setters.
ResultFiles::ResultFiles(ResultTree& tree, WordIndex& wordIndex, PersonalStore& personal, SharedState& state,
                         LogSink& log, PromptPort& prompt)
    : m_tree(tree),
      m_wordIndex(wordIndex),
      m_personal(personal),
      m_state(state),
      m_log(log),
      m_prompt(prompt),
      m_fs(&RealFileSystem()),
      m_depositRoot([this] { return VolumeRootOf(DepositDir()); }),
      m_freeBytes(FreeBytes),
      m_chooseDeposit([this](const QString& dir) { ChooseDepositDir(m_state, dir); }) {}

// Appends the separator so callers can build paths by plain concatenation: a deposit of "/d" and a
// name "x.txt" give "/d/x.txt".
QString ResultFiles::DepositDir() const { return WithTrailingSlash(m_state.DepositDir); }

// Once DepositChosen is set, nothing is asked again. The chooser opens at the current DepositDir,
// and an empty answer is taken as Cancel. DepositDir is read from the state after this returns, so
// the chooser must update the state before the command goes on.
bool ResultFiles::EnsureDeposit(Mode mode) {
  if (m_state.DepositChosen) return true;
  const QString dir =
      m_prompt.AskDirectory(QStringLiteral("Choose the deposit directory"), m_state.DepositDir);
  if (dir.isEmpty()) {
    m_log.LogMessage(mode == Mode::Copy ? QStringLiteral("Copying cancelled: no deposit directory chosen.")
                                        : QStringLiteral("Moving cancelled: no deposit directory chosen."),
                     kOutputLog);
    return false;
  }
  if (m_chooseDeposit) m_chooseDeposit(dir);
  return true;
}

// Files registered under kFileTableName are never refused, whatever their path. Any other table
// whose source path is a directory is refused. A second table of the same directory returns true
// without a log line, so a query holding two tables of one database warns once. CopyMoveSelected
// passes a fresh set, so every single-result command warns.
bool ResultFiles::RefuseDirectoryTable(const SourceRecord& source, Mode mode, QSet<QString>& warned) {
  if (source.tableName == kFileTableName || !IsDirectoryPath(source.source)) return false;
  if (warned.contains(source.source)) return true;
  warned.insert(source.source);
  m_log.LogMessage(mode == Mode::Copy ? QStringLiteral("WARNING: a table inside ") + source.source +
                                            QStringLiteral(" cannot be copied; copy the database file.")
                                      : QStringLiteral("WARNING: a table inside ") + source.source +
                                            QStringLiteral(" cannot be moved; move the database file."),
                   kOutputLog);
  return true;
}

bool ResultFiles::LookUp(const Location& location, SourceRecord& source) const {
  // Nothing is copied or moved that this workstation does not hold or its user may not read.
  return m_wordIndex.FindSourceRecord(location.Source, source) && SourceOpenableHere(m_wordIndex, source);
}

void ResultFiles::CopyMoveSelected(const NodeRef& node, Mode mode) {
  const bool copy = mode == Mode::Copy;
  // The root is tested before EnsureDeposit, so selecting the root never opens the directory
  // chooser.
  if (node.IsRoot()) return;
  if (!EnsureDeposit(mode)) return;
  // A node whose key is not a result key is taken as a query node and found by its text; an
  // unknown query text ends the whole command with an error.
  if (!IsResultNodeKey(node.key)) {
    const int i = m_tree.FindQueryIndex(QueryNodeKey(node.text));
    if (i < 0) {
      m_log.LogMessage(copy ? QStringLiteral("ERROR: Failed to copy query.")
                            : QStringLiteral("ERROR: Failed to move query."),
                       kOutputLog);
      return;
    }
    // A copy: the moves rewrite labels inside the list.
    const QueryRecord query = m_tree.Queries()[size_t(i)];
    copy ? CopyQueryResults(query) : MoveQueryResults(query);
    return;
  }
  // A result node is found by its parent's text (the query) and its own text (the label);
  // at.Found() is tested first so its indices are only used when valid.
  const ResultPosition at = m_tree.FindResultLocation(node.parentText, node.text);
  SourceRecord source;
  if (!at.Found() || !LookUp(m_tree.Queries()[size_t(at.query)].Locations[size_t(at.location)], source)) {
    m_log.LogMessage(copy ? QStringLiteral("ERROR: Failed to copy query result.")
                          : QStringLiteral("ERROR: Failed to move query result."),
                     kOutputLog);
    return;
  }
  QSet<QString> warned;
  if (RefuseDirectoryTable(source, mode, warned)) return;
  m_log.LogMessage((copy ? QStringLiteral("Copying ") : QStringLiteral("Moving ")) + source.source,
                   kOutputLog);
  // A copy checks no free space and writes no restore record; an existing deposit file of the same
  // name is overwritten.
  if (copy) {
    if (!CopyResultFile(source.source, DepositDir() + SourceFileName(source.source)))
      m_log.LogMessage(kFailedToCopy, kOutputLog);
    return;
  }
  // A negative size, one that could not be read, counts as 0 bytes, so the check then only needs
  // the volume to report some free space.
  if (!HasDiskSpace(std::max<qint64>(m_fs->FileSize(source.source), 0))) return;
  MoveOne(source);
}

// Files are told apart by file name alone, not by full path, because each lands at DepositDir +
// name. A later result with an already copied name is skipped without a log line, so of two
// different files both named x.txt only the first is copied. A failed lookup logs a warning and
// the loop goes on. "Copying completed." is logged in every case.
void ResultFiles::CopyQueryResults(const QueryRecord& query) {
  QSet<QString> done, warned;
  for (const Location& location : query.Locations) {
    SourceRecord source;
    if (!LookUp(location, source)) {
      m_log.LogMessage(kFailedToCopy, kOutputLog);
      continue;
    }
    if (RefuseDirectoryTable(source, Mode::Copy, warned)) continue;
    const QString name = SourceFileName(source.source);
    if (done.contains(name)) continue;
    done.insert(name);
    m_log.LogMessage(QStringLiteral("Copying ") + source.source, kOutputLog);
    if (!CopyResultFile(source.source, DepositDir() + name)) m_log.LogMessage(kFailedToCopy, kOutputLog);
  }
  m_log.LogMessage(QStringLiteral("Copying completed."), kOutputLog);
}

void ResultFiles::MoveQueryResults(const QueryRecord& query) {
  // Each file counts once however many of its places were found.
  std::vector<SourceRecord> files;
  QSet<QString> names, warned;
  // Sizes are summed over the deduplicated files and checked once before any file moves. For
  // example, two 10-byte files need 20 bytes, and with 20 free nothing moves, since HasDiskSpace
  // wants strictly more free than required.
  qint64 required = 0;
  bool unknown = false;
  for (const Location& location : query.Locations) {
    SourceRecord source;
    if (!LookUp(location, source)) {
      unknown = true;
      continue;
    }
    if (RefuseDirectoryTable(source, Mode::Move, warned)) continue;
    const QString name = SourceFileName(source.source);
    if (names.contains(name)) continue;
    names.insert(name);
    files.push_back(source);
    required += std::max<qint64>(m_fs->FileSize(source.source), 0);
  }
  // Lookup failures are reported only once the space check has passed, as one line for all of
  // them, before the moves start.
  if (!HasDiskSpace(required)) return;
  if (unknown) m_log.LogMessage(kFailedToMove, kOutputLog);
  for (const SourceRecord& source : files) {
    m_log.LogMessage(QStringLiteral("Moving ") + source.source, kOutputLog);
    MoveOne(source);
  }
  m_log.LogMessage(QStringLiteral("Moving completed."), kOutputLog);
}

// The file keeps its name, so a file already at the deposit under that name makes the move fail,
// and nothing else changes. On success the tree texts follow the file. A restore record of old
// directory, deposit and name then lets RestoreFiles rebuild both paths. When the old directory
// comes back empty, no record is written.
void ResultFiles::MoveOne(const SourceRecord& source) {
  const QString name = SourceFileName(source.source);
  const QString target = DepositDir() + name;
  if (!MoveResultFile(source.source, target, source.tableName)) {
    m_log.LogMessage(kFailedToMove, kOutputLog);
    return;
  }
  m_tree.RenameSourceInTree(source.source, target);
  const QString oldDir = SourceDirectory(source.source);
  if (!oldDir.isEmpty() && !m_personal.AddRestoreRecord(oldDir, DepositDir(), name))
    m_log.LogMessage(
        QStringLiteral("WARNING: Failed to save move information in Personal db. Restore may fail."),
        kOutputLog);
}

// A missing root function gives an empty root. A missing or failing free-bytes function gives -1.
// Both cases end in a warning and false, without a prompt. Otherwise the check is strict: 10 bytes
// fit in 20 free, but 20 do not. The prompt shows the same required amount in both of its lines.
bool ResultFiles::HasDiskSpace(qint64 required) {
  const QString root = m_depositRoot ? m_depositRoot() : QString();
  const qint64 free = m_freeBytes ? m_freeBytes(root) : -1;
  if (free < 0) {
    m_log.LogMessage(QStringLiteral("WARNING: Failed to read the free space of ") + root, kOutputLog);
    return false;
  }
  if (required < free) return true;
  const QString amount = QString::number(required);
  m_prompt.Ask(QStringLiteral("Tavik"),
               QStringLiteral("Total Storage Required = ") + amount +
                   QStringLiteral(".\nTotal Storage Needed = ") + amount +
                   QStringLiteral(".\n\nFree up space. Operation aborted!"),
               PromptButtons::Ok, PromptIcon::Warning);
  return false;
}

bool ResultFiles::CopyResultFile(const QString& source, const QString& target) {
  return CopyRegularFile(*m_fs, source, target).ok();
}

// Collects every table that m_wordIndex.Sources() holds under oldPath, so both sheets of a moved
// workbook are renamed. When it holds none, only the given table is tried. Each rename is
// attempted even after one fails, because the call is written before "&& ok".
bool ResultFiles::RenameSourceEntries(const QString& oldPath, const QString& newPath,
                                      const QString& tableName) {
  // Every table of a moved database file moves with it.
  QStringList tables;
  for (const SourceRecord& s : m_wordIndex.Sources())
    if (s.source == oldPath) tables << s.tableName;
  if (tables.isEmpty()) tables << tableName;
  bool ok = true;
  for (const QString& table : tables) ok = m_wordIndex.RenameSource(newPath, oldPath, table) && ok;
  return ok;
}

// Only the file move decides the result. The index rename runs after it, and its failure is logged
// but still returns true, so the caller goes on to update the tree and the restore record.
bool ResultFiles::MoveResultFile(const QString& source, const QString& target, const QString& tableName) {
  if (!MoveRegularFile(*m_fs, source, target).ok()) return false;
  if (!RenameSourceEntries(source, target, tableName)) m_log.LogMessage(kFailedIndexUpdate, kOutputLog);
  return true;
}

// The target comes first and the source second; the log line names the deposit copy being moved
// back.
bool ResultFiles::RestoreItem(const QString& target, const QString& source) {
  m_log.LogMessage(QStringLiteral("Restoring Item: ") + source, kOutputLog);
  return MoveRegularFile(*m_fs, source, target).ok();
}

// Records are read for the current deposit only. When they cannot be read, this returns without a
// log line, and a deposit with no records ends here too. The sizes of all deposited files are
// summed and checked before any file moves back, so a failed check leaves every file and record in
// place.
void ResultFiles::RestoreFiles() {
  const QString deposit = DepositDir();
  QStringList oldDirs, names;
  if (!m_personal.GetRestoreRecords(deposit, oldDirs, names)) return;
  qint64 required = 0;
  for (const QString& name : names) required += std::max<qint64>(m_fs->FileSize(deposit + name), 0);
  if (!HasDiskSpace(required)) return;
  // oldDirs and names are read as parallel lists: entry i pairs a file's original directory with
  // its name at the deposit.
  for (qsizetype i = 0; i < names.size(); ++i) {
    const QString from = deposit + names[i];
    const QString to = oldDirs[i] + names[i];
    if (!RestoreItem(to, from)) {
      m_log.LogMessage(QStringLiteral("ERROR: Failed to restore ") + names[i] + QStringLiteral("."),
                       kOutputLog);
      continue;
    }
    if (!m_personal.DeleteRestoreRecord(oldDirs[i], deposit, names[i]))
      m_log.LogMessage(
          QStringLiteral("WARNING: Failed to delete the restore record of ") + names[i] + QStringLiteral("."),
          kOutputLog);
    // The tree and the index follow a file only after its move back succeeded. The index rename
    // falls back to the file table when the source list holds nothing under the deposit path.
    m_tree.RenameSourceInTree(from, to);
    if (!RenameSourceEntries(from, to, kFileTableName)) m_log.LogMessage(kFailedIndexUpdate, kOutputLog);
  }
  // The reload makes Sources() show the renamed entries for later commands; if it fails, the error
  // is logged but the restore still reports completed.
  if (!m_wordIndex.LoadSources())
    m_log.LogMessage(QStringLiteral("ERROR: ") + m_wordIndex.LastError().message(), kOutputLog);
  m_log.LogMessage(QStringLiteral("Restore completed."), kOutputLog);
}

}  // namespace tavik
