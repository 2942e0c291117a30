// Word wrap at blanks for texts shown in fixed-width places: a result record, the
// viewer, a printout, a word sense's description. Only the blank (U+0020) separates
// words; line breaks inside the text stay inside its words.
#pragma once

#include <QString>
#include <QStringList>

namespace tavik {

// The text wrapped into lines of at most maxLength characters, joined by separator.
// Each word followed by a blank goes on the current line when line + word fits in
// maxLength, else the current line (even an empty one) and the separator are moved
// to the output and the word starts the next line. The words are written back each
// followed by one blank, so every line ends in a blank before its separator; runs
// of blanks collapse. The piece after the last blank joins the current line without
// a length test, with the separator in front of it when that line is empty. So a
// text of one word comes back as separator + word, and a word longer than
// maxLength stands on a line of its own (the first such word is preceded by an
// empty line). Nothing can fail here, so the text is never returned unchanged.
QString ReformatText(const QString& text, qsizetype maxLength, const QString& separator);

// The text's own lines (ended by LF, CR LF, CR or a Unicode line or paragraph
// separator), each broken into lines of at most `width` characters, for output
// that cannot break lines itself (a printed page). A line breaks at its last
// blank that keeps it within the width; a word longer than the width is cut.
// Tabs become blanks up to the next multiple of 8, blanks inside a line stay
// (indents and columns survive), blanks at a break and at a line's end go.
// Empty lines stay, except at the end of the text. width must be positive.
QStringList WrapLines(const QString& text, qsizetype width);

}  // namespace tavik
