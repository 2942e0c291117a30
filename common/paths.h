// One path helper: directory texts in the shared state always end in "/", and a
// file name's bytes become the program's text (and back) in one way only.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tavik {

// The directory with "/" appended when it does not already end in one.
QString WithTrailingSlash(const QString& dir);

// The current working directory followed by "/" (a root directory gives "//",
// as the start-up rule appends without looking).
QString StartupDirectory();

// Names on disk are bytes; the program carries them as text (stored in the word
// index, shown, typed into filters). Valid UTF-8 reads as itself, so every name
// that was ever stored keeps its text. A byte that is not part of a valid UTF-8
// sequence becomes the private-use character U+EF00 + byte (U+EF80..U+EFFF), and a
// name that really holds one of those characters has its three bytes escaped the
// same way, so the mapping is one-to-one: two different names never share a text,
// and PathBytes(PathFromBytes(b)) == b for every b. (Decoding with U+FFFD, as the
// file-name codec of the toolkit does, would merge names that differ only in
// their undecodable bytes.)
QString PathFromBytes(QByteArrayView bytes);
// The bytes a path text names on disk: the inverse of PathFromBytes. Text that
// holds no escaped byte is plain UTF-8.
QByteArray PathBytes(QStringView path);
// True when the text holds an escaped byte, so only the calls that take
// PathBytes reach the file: the toolkit's file classes would name another file.
bool HasEscapedBytes(QStringView path);

}  // namespace tavik
