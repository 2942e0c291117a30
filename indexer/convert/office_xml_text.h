// Text of zip-and-XML word-processor documents: .docx (WordprocessingML) and .odt
// (OpenDocument text). Each paragraph becomes a line; tabs and line breaks are
// kept; formatting, field codes, deleted revisions and document properties are not
// text. Headers, footers, notes and comments are part of a document's text and
// follow its body.
#pragma once

#include <QByteArrayView>
#include <QString>

#include "common/result.h"

namespace tavik {

enum class OfficeXml { Wordprocessing, OpenDocument };

// Appends the text of one XML part to out. With `subtree` only the first element of
// that local name below the root is read (e.g. "master-styles" of styles.xml).
// Fails with Corrupt (naming `where`) when the XML is malformed or nests deeper
// than kMaxXmlDepth; out may then hold part of the text.
Status AppendOfficeXmlText(QByteArrayView xml, OfficeXml flavor, QString& out, const QString& where,
                           const char* subtree = nullptr);

// Body (the main part named by _rels/.rels, normally word/document.xml), then
// footnotes, endnotes, comments, headers and footers. Fails when the file is not a
// zip, has no main part, or its main part cannot be read (see ZipArchive::Read).
// A damaged side part is left out.
Result<QString> DocxToText(const QString& path);

// content.xml, then the headers and footers of styles.xml.
Result<QString> OdtToText(const QString& path);

}  // namespace tavik
