// HTML read as its text, for indexing, phrase testing and keyword finding: the
// words a reader sees, without the markup that would otherwise glue onto them.
// The page's declared charset decides its decoding.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include "common/result.h"
#include "indexer/convert/conversion_limits.h"

namespace tavik {

// Bytes at the head of a page searched for a charset declaration.
inline constexpr qsizetype kHtmlCharsetScanBytes = 64 * 1024;

// The charset label a page declares near its head (<meta charset=...>, a
// Content-Type <meta http-equiv> whose content names a charset, or an XML
// declaration's encoding), lower-cased; empty when there is none.
QByteArray DeclaredHtmlCharset(QByteArrayView bytes);

// HTML bytes as characters: a byte-order mark first, then the declared charset,
// then the plain-text rule (UTF-8, else Windows-1252). A page declared UTF-8 that
// is not valid UTF-8, or one declaring an unknown charset, falls to the plain rule.
QString DecodeHtml(QByteArrayView bytes);

// The text of a page. Tags that break a line (p, br, div, li, tr, h1-h6, table,
// title ...) become line ends ("\n"), table cells are separated by a tab, other tags
// vanish; runs of white space (no-break spaces included) become one blank except
// inside <pre>; named and numeric character references are decoded; script, style,
// comments, declarations and processing instructions are left out. Malformed markup
// is read the way browsers read it as far as words are concerned. Linear time.
QString HtmlToText(QStringView html);

// The text of an HTML file (at most maxBytes of it, cut at a line end). Fails like
// ReadPlainTextFile: missing or unreadable file, binary data.
Result<QString> ReadHtmlFile(const QString& path, qint64 maxBytes = kMaxInMemoryTextBytes);

}  // namespace tavik
