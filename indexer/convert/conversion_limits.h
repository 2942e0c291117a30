// The bounds every reader keeps on hostile or oversized input, in one place so the
// tests and the readers agree. Past a bound a reader fails with a reason (or, for
// the plain-text reading in memory, stops at the bound, as documented there).
#pragma once

#include <QtGlobal>

namespace tavik {

// Plain text and HTML read into memory (ExtractText): at most this many bytes of
// the file. Reading a text through the line reader or the work file has no such
// bound: it streams.
inline constexpr qint64 kMaxInMemoryTextBytes = qint64(64) << 20;

// One XML part of a .docx/.odt: the uncompressed bytes read from the zip entry,
// whatever its header claims. The parsed tree costs a few times this in memory.
inline constexpr qint64 kMaxXmlPartBytes = qint64(64) << 20;
// All parts of one document together.
inline constexpr qint64 kMaxZipBytesPerDocument = qint64(160) << 20;
// A zip entry larger than 1 MiB whose stated size is more than this many times its
// compressed size is refused as a zip bomb (real document XML compresses 5-30 fold).
inline constexpr qint64 kMaxZipRatio = 200;
inline constexpr qint64 kZipRatioFloorBytes = qint64(1) << 20;
// A gzip-compressed text file (".txt.gz", ".html.gz"): its decompressed bytes at
// most; past kZipRatioFloorBytes it may not expand more than kMaxZipRatio-fold
// either (real text compresses 3-10 fold).
inline constexpr qint64 kMaxDecompressedBytes = qint64(1) << 30;
// Header, footer and note parts of one .docx taken at most.
inline constexpr int kMaxSideParts = 64;

// Element nesting allowed in document XML; a deeper part makes the document corrupt.
inline constexpr int kMaxXmlDepth = 1000;

// RTF groups nested deeper than this make the file corrupt (real files stay < 50).
inline constexpr int kMaxRtfDepth = 2000;

// Files given to an in-process parser (PDF, RTF) at most.
inline constexpr qint64 kMaxDocumentBytes = qint64(512) << 20;

// Converted text kept from one document, in UTF-16 code units.
inline constexpr qint64 kMaxDocumentChars = qint64(64) << 20;

// Child processes (legacy .doc tools, the office suite): time and output bounds.
inline constexpr int kToolTimeoutMs = 30'000;
inline constexpr int kOfficeTimeoutMs = 120'000;
inline constexpr qint64 kMaxToolOutputBytes = qint64(256) << 20;

// The streaming line reader breaks a line longer than this (UTF-16 units), at the
// last blank of its final kLineBreakSearch units when there is one.
inline constexpr qsizetype kMaxLineChars = qsizetype(1) << 20;
inline constexpr qsizetype kLineBreakSearch = 4096;

// Bytes of a file's head looked at to tell text from binary data.
inline constexpr qsizetype kBinarySniffBytes = 64 * 1024;

}  // namespace tavik
