// Whether a found source may be shown and opened on this workstation. In a word
// index that several workstations share, a source may be another host's file or
// lie on a share not mounted here, and this user may lack the right to read a
// file someone else indexed: such a source is neither listed nor opened. The
// one-person index lists every source it holds, as it always did.
#pragma once

#include <QStringList>

#include "storage/records.h"

namespace tavik {

class WordIndex;

// The files that hold the source's content: a file itself; a table's database
// file, or a directory table's table and memo files (the directory when none
// of them is there).
QStringList SourceFiles(const SourceRecord& source);

// True when the source is on this workstation and, when the index is shared,
// this user may read every one of `files` (SourceFiles of it) here.
bool SourceOpenableHere(const WordIndex& index, const SourceRecord& source, const QStringList& files);
bool SourceOpenableHere(const WordIndex& index, const SourceRecord& source);

}  // namespace tavik
