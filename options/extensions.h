// The two extension tests on names and paths. Extension texts are taken as the
// user typed them (a leading "." is customary, not required); an empty
// extension is a legal entry with the effects stated below.
#pragma once

#include <QString>
#include <QStringList>

namespace tavik {

// True when `path` ends with `ext`, or with `ext` and exactly one more
// character (".htm" matches "page.html"); letters compare without regard to
// case. False when `ext` is at least as long as `path`, so ".txt" alone does
// not match ".txt". An empty `ext` matches every non-empty path.
bool EndsWithExtension(const QString& path, const QString& ext);

// True when `ext` occurs anywhere in `name`, case-sensitively (".htm" is in
// "my.htm.bak" but not in "PAGE.HTM"). An empty `ext` is in every non-empty name.
bool ContainsExtension(const QString& name, const QString& ext);

// True when some item of `extensions` is in `name` (ContainsExtension): the rule
// by which a file name is a datasource to index.
bool ContainsAnyExtension(const QString& name, const QStringList& extensions);

}  // namespace tavik
