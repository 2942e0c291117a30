// Copying and moving result files into the deposit directory, and moving them
// back. A move is recorded in the personal store's restore records, and the word
// index's source entries and the tree's texts follow the file both ways. No
// command here deletes a user's file: a move removes an original only once its
// copy is complete (file_moves.h), a copy replaces only the deposit's copy.
//
// Restore rule: a restore record is deleted only after its file was moved back,
// so a file that fails to come back keeps its record for the next restore.
#pragma once

#include <QSet>
#include <QString>
#include <functional>

#include "common/ports.h"
#include "common/shared_state.h"
#include "results/file_moves.h"
#include "results/result_tree.h"

namespace tavik {

class PersonalStore;
class WordIndex;

class ResultFiles {
 public:
  // Free-space questions go to the volume of the deposit directory (VolumeRootOf,
  // FreeBytes) until SetDepositRoot / SetFreeBytes say otherwise.
  ResultFiles(ResultTree& tree, WordIndex& wordIndex, PersonalStore& personal, SharedState& state,
              LogSink& log, PromptPort& prompt);

  void SetFileSystem(FileSystem& fs) { m_fs = &fs; }
  // The deposit drive's root, ending in "/" (the options' GetCurrentDrive).
  void SetDepositRoot(std::function<QString()> root) { m_depositRoot = std::move(root); }
  // Bytes available on a volume, -1 when it cannot be asked.
  void SetFreeBytes(std::function<qint64(const QString&)> freeBytes) { m_freeBytes = std::move(freeBytes); }
  // Takes a deposit directory the user picked when asked (the options' choosers
  // follow it in the program); by default only the shared state changes.
  void SetChooseDeposit(std::function<void(const QString&)> choose) { m_chooseDeposit = std::move(choose); }

  enum class Mode { Copy, Move };

  // The pop-up's Copy and Move on the selected node: nothing for the root, all
  // results of a query node, one file for a result node. While no deposit
  // directory was chosen, the user is asked for one first, and nothing is done
  // when the chooser is cancelled. The caller logs the "Copy Item : " /
  // "Move Item : " line and reloads the source list after a move.
  void CopyMoveSelected(const NodeRef& node, Mode mode);
  // Every result file of the query, each file once however often it is a result.
  void CopyQueryResults(const QueryRecord& query);
  // The same, after checking that all of them fit on the deposit volume.
  void MoveQueryResults(const QueryRecord& query);

  // True when the deposit volume has more free bytes than required; otherwise
  // shows the "Free up space. Operation aborted!" message and gives false.
  bool HasDiskSpace(qint64 required);
  // Copies the file over the target; false on any error.
  bool CopyResultFile(const QString& source, const QString& target);
  // Moves the file to the target (which must not exist) and renames its source
  // entries in the word index; a failed index update is a warning and still
  // gives true. False when the file did not move.
  bool MoveResultFile(const QString& source, const QString& target, const QString& tableName);
  // Logs "Restoring Item: " + source and moves the file back; false on any error.
  bool RestoreItem(const QString& target, const QString& source);
  // Moves back every file recorded for the current deposit directory (the
  // options dialog's Restore), then reloads the source list.
  void RestoreFiles();

 private:
  QString DepositDir() const;
  // False, with a log line, when no deposit was chosen and the user gave none.
  bool EnsureDeposit(Mode mode);
  // A table of a database that is a directory (dBASE, Paradox, FoxPro) has no
  // file of its own: says so (once per database in `warned`) and gives true.
  bool RefuseDirectoryTable(const SourceRecord& source, Mode mode, QSet<QString>& warned);
  void MoveOne(const SourceRecord& source);
  // Renames every source entry of the file; false when one failed or none was there.
  bool RenameSourceEntries(const QString& oldPath, const QString& newPath, const QString& tableName);
  bool LookUp(const Location& location, SourceRecord& source) const;

  ResultTree& m_tree;
  WordIndex& m_wordIndex;
  PersonalStore& m_personal;
  SharedState& m_state;
  LogSink& m_log;
  PromptPort& m_prompt;
  FileSystem* m_fs;
  std::function<QString()> m_depositRoot;
  std::function<qint64(const QString&)> m_freeBytes;
  std::function<void(const QString&)> m_chooseDeposit;
};

}  // namespace tavik
