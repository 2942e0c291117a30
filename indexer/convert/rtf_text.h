// The text of an RTF document, read by a small reader of our own: a single pass
// over the bytes with a bounded stack of groups. Characters come from \'hh escapes
// decoded in the code page of the current font (its \fcharset or \cpg, else the
// document's \ansicpg) and from \uN escapes (their \ucN fallbacks skipped).
#pragma once

#include <QByteArrayView>
#include <QString>

#include "common/result.h"

namespace tavik {

// The document's text: \par, \line, \sect, \page and \row end a line ("\n"), \tab
// and \cell give a tab; the font, colour and style tables, document properties
// (\info), pictures, objects' data, field instructions and every \* destination
// are left out, while headers, footers, footnotes and field results are kept.
// Fails with Corrupt when the bytes do not start an RTF document, when groups
// nest deeper than kMaxRtfDepth, or when the document ends with groups open
// (truncated). `name` only labels the messages.
Result<QString> RtfToText(QByteArrayView rtf, const QString& name);

}  // namespace tavik
