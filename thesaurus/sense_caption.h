// The text of one sense's check box: its number, its description wrapped at 80
// characters with indented continuation lines, and its synonyms on a line of their
// own. Lines are broken with "\n" (what a Qt check box or label renders as a line
// break; "\r" would show as a stray glyph).
#pragma once

#include <QString>

#include "storage/thesaurus_store.h"

namespace tavik {

inline constexpr int kSenseDescriptionWidth = 80;
// Every line after the first is indented by five blanks.
inline constexpr char kSenseIndent[] = "     ";

// " 3. " (the number with a leading blank, as a number is written), then
// ReformatText(description, 80, "\n" + five blanks), then "\n" + five blanks +
// "(i.e., " + the synonyms, each followed by a blank and separated by ", ", + ")".
// Example: " 2. a commercial ... \n     (i.e., firm , business firm )".
QString SenseCaption(int number, const WordSense& sense);

}  // namespace tavik
