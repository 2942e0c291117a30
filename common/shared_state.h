// The process-wide settings and busy flags that several subsystems read and
// write. One instance is made by main and passed by reference; nothing reaches
// for it through a global.
#pragma once

#include <QString>

#include "common/paths.h"

namespace tavik {

// Query type codes.
inline constexpr int kAllWords = 1;
inline constexpr int kAnyWords = 2;
inline constexpr int kIntelligentPhrase = 3;
inline constexpr int kExactPhrase = 4;

struct SharedState {
  QString SetupDir;  // prefix of the store paths; "-setupdir" is used as typed
  // Where the word index lives: empty for the store in SetupDir, else a server
  // connection string (see storage/word_index_location.h).
  QString WordIndexSetting;
  // Who named it. A setting given on the command line or in the environment
  // wins, even a blank one; with none given, start-up takes the one kept in the
  // personal store (see Session::OpenWordIndexStore).
  enum class IndexOrigin { None, Option, Environment, Stored };
  IndexOrigin WordIndexOrigin = IndexOrigin::None;
  QString SearchDir;   // directory that index creation walks, ends in "/"
  QString OutputDir;   // where "Tavik.log" and "Schema.txt" are written, ends in "/"
  QString TempDir;     // where converted documents are written
  QString DepositDir;  // target of result copy and move
  // False while DepositDir is only the start-up directory: copy and move then
  // ask the user for a deposit before writing anything.
  bool DepositChosen = false;
  QString QueryText;
  int QueryType = 0;
  bool UseThesaurus = false;
  bool IndexBusy = false;
  bool SearchBusy = false;
  bool SearchLAN = false;
  bool IgnoreMaxResults = false;
  int MaxResults = 100;
};

// Makes `dir` the deposit directory the user chose (with its trailing "/").
inline void ChooseDepositDir(SharedState& state, const QString& dir) {
  state.DepositDir = WithTrailingSlash(dir);
  state.DepositChosen = true;
}

}  // namespace tavik
