// The per-user setup directory: where the installed program keeps its stores when
// no directory is named. The desktop launcher and tavik-cli both use it, so the
// window and the command line share one word index and one personal store.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "common/result.h"

namespace tavik {

// $XDG_DATA_HOME/tavik/, or ~/.local/share/tavik/ when XDG_DATA_HOME is unset,
// empty or relative (as the base directory convention says); ends in "/".
QString UserSetupDir(const QProcessEnvironment& env);

// Where the read-only stores are found for a program in `programDir`, in order:
// the installed data (PREFIX/share/tavik/stores beside PREFIX/bin) and a build
// tree's data folder (BUILD/data beside BUILD/cli).
QStringList InstalledStoreDirs(const QString& programDir);

// Makes `setupDir` when it is missing and copies into it each read-only store
// (StopWords.mdb, Thesaurus.mdb) that it lacks, from the first of `storeDirs`
// that has it, without write permission. Stores already there are left alone;
// one found nowhere is skipped (the program says so when it needs it). IoError
// when the directory cannot be made or a copy fails.
Status PrepareSetupDir(const QString& setupDir, const QStringList& storeDirs);

}  // namespace tavik
