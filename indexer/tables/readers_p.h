// Private to the table readers: one factory per format (table_reader.cpp picks
// among them) and the small helpers they share. Nothing outside this folder
// includes it.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>

#include "indexer/tables/table_reader.h"

namespace tavik {

Result<std::unique_ptr<TableDatabase>> OpenAccessDatabase(const QString& path);
Result<std::unique_ptr<TableDatabase>> OpenXlsWorkbook(const QString& path);
Result<std::unique_ptr<TableDatabase>> OpenXlsxWorkbook(const QString& path);
Result<std::unique_ptr<TableDatabase>> OpenDbaseDirectory(const QString& dir);
Result<std::unique_ptr<TableDatabase>> OpenParadoxDirectory(const QString& dir);

// The latest modification time among the files that exist (an invalid
// QDateTime when none does).
QDateTime LatestModification(std::initializer_list<QString> paths);

// The regular files of dir whose suffix equals `suffix` ignoring case (for
// example "dbf"), by name; hidden files and symbolic links are left out. The
// result holds file names, sorted so that every listing has the same order.
QStringList TableFilesIn(const QString& dir, const QString& suffix);

// The companion of a table file with another suffix (the memo file beside a
// table), matching the suffix's case-insensitively; empty when there is none.
QString CompanionFile(const QString& tableFile, std::initializer_list<const char*> suffixes);

// The memo file beside a table file, by the table file's suffix: .dbt or .fpt
// beside a .dbf, .mb beside a .db; empty when there is none.
QString MemoFileOf(const QString& tableFile);

// The table file of a directory's table: dir + the file with that suffix whose
// base name is `table` (exactly, else ignoring case, as FindTable matches);
// empty when there is none.
QString TableFileNamed(const QString& dir, const QString& suffix, const QString& table);

// "Corrupt" and "I/O" failures with the usual context in front.
Status CorruptStatus(const QString& where, const QString& what);
Status IoStatus(const QString& where, const QString& what);

}  // namespace tavik
