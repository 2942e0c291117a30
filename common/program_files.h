// The files the program itself writes beside its data: the four stores in the
// setup directory with their journals and the copies made while a store is made
// anew, the lock of the setup directory, and the log and schema files of the
// output directory. Index creation never takes them for sources.
#pragma once

#include <QString>

namespace tavik {

inline constexpr char kWordIndexFileName[] = "WordIndex.mdb";
inline constexpr char kPersonalFileName[] = "Personal.mdb";
inline constexpr char kStopWordsFileName[] = "StopWords.mdb";
inline constexpr char kThesaurusFileName[] = "Thesaurus.mdb";
inline constexpr char kSetupDirLockName[] = "Tavik.lock";
inline constexpr char kLogFileName[] = "Tavik.log";
inline constexpr char kSchemaFileName[] = "Schema.txt";

// True for one of the names above, and for a store's name followed by a journal's
// suffix ("-wal", "-shm", "-journal"), by ".part", or by both (".part-wal").
// Names compare exactly, as the file system does.
bool IsProgramFileName(const QString& name);

}  // namespace tavik
