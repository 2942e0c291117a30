// Reading whole files into memory with a bound, and plain text files as text. The
// bound keeps a huge file from taking unbounded memory; callers that need every
// line of a large text use TextLineReader, which streams. A gzip-compressed file
// (".gz") is read as the bytes it decompresses to (FileStream): its bounds count
// those bytes.
#pragma once

#include <QByteArray>
#include <QString>

#include "common/result.h"
#include "indexer/convert/conversion_limits.h"

namespace tavik {

// The first maxBytes of a regular file (all of it when smaller). Fails with
// NotFound, Invalid (not a regular file) or IoError, naming the path.
Result<QByteArray> ReadFileHead(const QString& path, qint64 maxBytes);

// The whole file, or fails with Unsupported when it is larger than maxBytes.
Result<QByteArray> ReadWholeFile(const QString& path, qint64 maxBytes);

// The bytes of a text file for reading in memory: at most maxBytes, and when the
// file is larger, cut back to the last line end within them. Fails with Corrupt
// when the head looks like binary data, otherwise as ReadFileHead.
Result<QByteArray> ReadTextBytes(const QString& path, qint64 maxBytes);

// A plain text file decoded by the plain-text rule, line ends made "\n". A file
// larger than maxBytes is read to its last line end within maxBytes (the text
// stops there). Fails with Corrupt when the file looks like binary data.
Result<QString> ReadPlainTextFile(const QString& path, qint64 maxBytes = kMaxInMemoryTextBytes);

// Bytes cut back to their last line end (CR or LF); when there is none, only a
// UTF-8 sequence cut short at the end is dropped. UTF-16 text is cut at an even
// length instead.
QByteArray CutAtLastLineEnd(QByteArray bytes, bool utf16);

}  // namespace tavik
