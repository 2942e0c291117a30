// The stop-word store: StopWords.mdb in the setup directory, a plain (unencrypted)
// read-only list in tblStopWords. Opening reads the whole list into memory, so each
// test is a hash lookup; the answers equal the table's case-insensitive equality
// (FoldKey on both sides), for every letter.
#pragma once

#include <QString>
#include <QStringList>
#include <unordered_set>

#include "common/program_files.h"
#include "common/result.h"

namespace tavik {

class StopWordsStore {
 public:
  // Opens setupDir + "StopWords.mdb" (setupDir is a prefix used as given, normally
  // ending in "/") and loads its words. False when the file is missing or unreadable;
  // then no word is a stop word.
  [[nodiscard]] bool OpenStopWordsDb(const QString& setupDir);
  // Forgets the list; always true, also when nothing is open.
  bool CloseStopWordsDb();
  bool IsOpen() const { return m_open; }

  // True when the list holds the word without regard to letter case. False while
  // the store is not open.
  bool IsStopWord(const QString& word) const;
  // Drops the stop words from the list; the rest keep their order.
  void RemoveStopWords(QStringList& words) const;

  // The number of distinct stop words loaded.
  qsizetype Size() const { return static_cast<qsizetype>(m_keys.size()); }

 private:
  // A short FNV-1a over the UTF-16 units: Qt's seeded string hash costs more than
  // the whole stemming of a word here.
  struct KeyHash {
    size_t operator()(const QString& key) const noexcept;
  };
  std::unordered_set<QString, KeyHash> m_keys;  // FoldKey of every StopWord
  bool m_open = false;
};

// Writes a new stop-word store at path with the given words (duplicates without
// regard to case are kept once). Fails when the file already exists.
Status CreateStopWordsStore(const QString& path, const QStringList& words);

}  // namespace tavik
