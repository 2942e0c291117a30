// What the fuzz harnesses share: scratch files for readers that take a path, an
// input cut into several files, a stored-only zip made from named parts, and the
// walk over every field of every table that indexing does. Harness code only:
// it favours short over fast and aborts on its own setup failures.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tavik::fuzz {

// A directory of this process for the harness's files, in memory (/dev/shm) where
// the system has it; removed when the process ends.
const QString& ScratchDir();
// Writes bytes to name in the scratch directory (replacing it) and returns the path.
QString WriteScratch(const QString& name, QByteArrayView bytes);
// Empties the scratch directory, so one input's files never meet the next input.
void ClearScratch();

// Cuts an input into `count` parts: every part but the last is a 4-byte
// little-endian length followed by that many bytes (cut short at the end of the
// input); the last part is the rest. Missing parts are empty. fuzz/pack_input.py
// writes inputs in this layout.
std::vector<QByteArrayView> SplitParts(const uint8_t* data, size_t size, int count);

// A zip of the given (name, bytes) parts, stored without compression so that the
// fuzzer's changes reach the XML as they are.
QByteArray StoredZip(const std::vector<std::pair<const char*, QByteArrayView>>& parts);

// Opens the table database at path with connect and reads every field of every
// row of every table, as indexing does; failures are expected and ignored. At most
// maxRows rows are read from one table so that a header claiming millions of
// rows costs no more than one that claims a few.
void WalkTables(const QString& path, const QString& connect, qint64 maxRows = 4096);

}  // namespace tavik::fuzz
