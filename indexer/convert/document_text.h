// The text of any supported file, in memory: the entry point the indexer, the
// phrase search and the keyword finder call directly, and the one the conversion
// service wraps for its work files. Which reader runs is chosen by extension and
// corrected by the file's leading bytes among the document formats (a ".doc" that
// is really RTF is read as RTF).
#pragma once

#include <QByteArrayView>
#include <QString>

#include "common/result.h"
#include "indexer/convert/conversion_limits.h"
#include "indexer/convert/office_suite.h"

namespace tavik {

enum class DocumentFormat {
  PlainText,     // .txt .lnk .csv .md .log ... (decoding of text_decoding.h)
  Html,          // .htm .html .xhtml (html_text.h)
  Rtf,           // .rtf
  WordBinary,    // .doc .dot
  WordXml,       // .docx .docm .dotx .dotm
  OpenDocument,  // .odt .ott
  Pdf,           // .pdf
  Other,         // anything else: the office suite, or plain text when it is text
};

// The format of a file from its name and its first bytes (kFormatSniffBytes). A
// gzip-compressed text or page ("notes.txt.gz", "index.html.gz") has the format of
// its name without ".gz" and is read decompressed; other compressed files are Other.
inline constexpr qsizetype kFormatSniffBytes = 1024;
DocumentFormat DetectFormat(const QString& path, QByteArrayView head);

// True for the formats read as text files (plain text and HTML).
bool IsTextFormat(DocumentFormat format);

struct ExtractOptions {
  // When usable, the suite reads formats without a reader of ours and is tried
  // again when a reader of ours fails on a document format.
  OfficeSuite office;
  // Plain text and HTML: bytes read into memory at most (cut at a line end).
  qint64 maxTextBytes = kMaxInMemoryTextBytes;
};

// The file's text with "\n" line ends. Fails with a Status naming the path and
// what was wrong: NotFound, Corrupt (damaged, truncated, binary data in a text
// file, hostile nesting), Unsupported (no reader, password, over a size bound),
// Aborted (a helper program timed out), Internal.
Result<QString> ExtractText(const QString& path, const ExtractOptions& options = {});

}  // namespace tavik
