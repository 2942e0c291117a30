// Format choice and dispatch to the readers; see document_text.h.
#include "indexer/convert/document_text.h"

#include <QFileInfo>

#include "indexer/convert/file_stream.h"
#include "indexer/convert/html_text.h"
#include "indexer/convert/office_xml_text.h"
#include "indexer/convert/pdf_text.h"
#include "indexer/convert/rtf_text.h"
#include "indexer/convert/text_decoding.h"
#include "indexer/convert/text_file.h"
#include "indexer/convert/word_binary_text.h"

namespace tavik {
namespace {

// Maps an already lower-cased suffix to a format. An empty suffix or an unlisted one gives Other.
// For example, "md" is in the plain list and "dotm" takes the Word XML branch.
DocumentFormat FormatOfSuffix(const QString& suffix) {
  static const QStringList kPlain = {"txt",  "text", "lnk",  "csv",  "tsv", "md",  "markdown", "log",
                                     "ini",  "cfg",  "conf", "json", "xml", "yml", "yaml",     "tex",
                                     "sql",  "c",    "h",    "cpp",  "hpp", "cc",  "py",       "sh",
                                     "java", "js",   "css",  "nfo",  "diz"};
  if (kPlain.contains(suffix)) return DocumentFormat::PlainText;
  if (suffix == u"htm" || suffix == u"html" || suffix == u"xhtml" || suffix == u"shtml")
    return DocumentFormat::Html;
  if (suffix == u"rtf") return DocumentFormat::Rtf;
  if (suffix == u"doc" || suffix == u"dot") return DocumentFormat::WordBinary;
  if (suffix == u"docx" || suffix == u"docm" || suffix == u"dotx" || suffix == u"dotm")
    return DocumentFormat::WordXml;
  if (suffix == u"odt" || suffix == u"ott") return DocumentFormat::OpenDocument;
  if (suffix == u"pdf") return DocumentFormat::Pdf;
  return DocumentFormat::Other;
}

// These five are the only formats whose leading bytes may override the name. PlainText, Html and
// Other are excluded, so DetectFormat lets content correct only a document-format name.
bool IsDocumentFormat(DocumentFormat f) {
  return f == DocumentFormat::Rtf || f == DocumentFormat::WordBinary || f == DocumentFormat::WordXml ||
         f == DocumentFormat::OpenDocument || f == DocumentFormat::Pdf;
}

// What the leading bytes say, among the document formats; Other when they say nothing.
DocumentFormat FormatOfContent(DocumentFormat byName, QByteArrayView head) {
  // Only the copy h loses a UTF-8 byte-order mark and leading blanks, and only the RTF and HTML
  // tests use it. The compound-file, zip and PDF checks look at the untouched head.
  QByteArrayView h = head;
  if (DetectBom(h) == Bom::Utf8) h = h.sliced(3);
  while (!h.isEmpty() && (h[0] == ' ' || h[0] == '\r' || h[0] == '\n' || h[0] == '\t')) h = h.sliced(1);
  if (h.startsWith("{\\rtf")) return DocumentFormat::Rtf;
  if (HasCompoundFileSignature(head)) return DocumentFormat::WordBinary;
  // When the name says neither Word XML nor OpenDocument (as "a.doc" or "a.xyz"), the head is
  // searched for the OpenDocument mimetype entry. Without that entry the zip is taken as Word XML.
  if (head.startsWith("PK\x03\x04")) {
    // A zip: which kind is known only inside; keep the name's choice when it is one.
    if (byName == DocumentFormat::WordXml || byName == DocumentFormat::OpenDocument) return byName;
    return head.indexOf("mimetypeapplication/vnd.oasis.opendocument") >= 0 ? DocumentFormat::OpenDocument
                                                                           : DocumentFormat::WordXml;
  }
  // The whole head is searched, so "%PDF-" anywhere in the first kFormatSniffBytes counts, even
  // after leading junk.
  if (head.indexOf("%PDF-") >= 0) return DocumentFormat::Pdf;  // may follow some junk
  // Looks at no more than the first 64 bytes after the mark and blanks, lower-cased so that
  // "<HTML" and "<!DOCTYPE html" also match.
  const QByteArray lower = h.first(qMin<qsizetype>(h.size(), 64)).toByteArray().toLower();
  if (lower.startsWith("<html") || lower.startsWith("<!doctype html")) return DocumentFormat::Html;
  return DocumentFormat::Other;
}

// Only RTF is read into memory here, bounded by kMaxDocumentBytes; the other readers open the path
// themselves. That is why DetectFormat keeps compressed documents away from this function.
Result<QString> ReadWithOwnReader(const QString& path, DocumentFormat format, const ExtractOptions& options) {
  switch (format) {
    case DocumentFormat::PlainText:
      return ReadPlainTextFile(path, options.maxTextBytes);
    case DocumentFormat::Html:
      return ReadHtmlFile(path, options.maxTextBytes);
    case DocumentFormat::Rtf: {
      Result<QByteArray> bytes = ReadWholeFile(path, kMaxDocumentBytes);
      if (!bytes) return bytes.status();
      return RtfToText(*bytes, path);
    }
    case DocumentFormat::WordBinary:
      return WordBinaryToText(path);
    case DocumentFormat::WordXml:
      return DocxToText(path);
    case DocumentFormat::OpenDocument:
      return OdtToText(path);
    case DocumentFormat::Pdf:
      return PdfToText(path);
    case DocumentFormat::Other:
      break;
  }
  // Other leaves the switch as Unsupported, a kind that ExtractText treats as a refusal and does
  // not retry with the suite.
  return Status::Error(ErrorKind::Unsupported, path + QStringLiteral(": no reader for this format"));
}

// The suite's text output goes through the same plain-text decoding and line-end normalization, so
// its result has the same "\n" form as our readers give.
Result<QString> ReadWithOfficeSuite(const QString& path, const ExtractOptions& options) {
  Result<QByteArray> bytes = ConvertWithOfficeSuite(options.office, path, OfficeOutput::Text);
  if (!bytes) return bytes.status();
  return NormalizeLineEnds(DecodePlainText(*bytes));
}

}  // namespace

DocumentFormat DetectFormat(const QString& path, QByteArrayView head) {
  // A compressed name is judged by its inner suffix alone, with no content check. For example,
  // "report.pdf.gz" becomes Other and is left to the suite or to ExtractText's plain-text
  // fallback.
  if (IsCompressedName(path)) {
    // Only text is read through the decompression: the document readers open
    // their files themselves, so a compressed document is left to the office suite.
    const DocumentFormat inner = FormatOfSuffix(QFileInfo(UncompressedName(path)).suffix().toLower());
    return IsTextFormat(inner) ? inner : DocumentFormat::Other;
  }
  const DocumentFormat byName = FormatOfSuffix(QFileInfo(path).suffix().toLower());
  // Text formats are what their name says: "a.TXT" holding "%PDF-1.4" stays PlainText.
  if (byName != DocumentFormat::Other && !IsDocumentFormat(byName)) return byName;
  const DocumentFormat byContent = FormatOfContent(byName, head);
  // With no known suffix, content may pick only a document format. "a.xyz" starting "{\rtf1" gives
  // Rtf, but a leading "<html" still gives Other, because the Html answer is dropped here.
  if (byName == DocumentFormat::Other) return IsDocumentFormat(byContent) ? byContent : DocumentFormat::Other;
  // A document name is corrected by content ("a.rtf" starting "%PDF-1.4" gives Pdf). Content that
  // says nothing keeps the name, so "a.pdf" holding "garbage" stays Pdf and its reader reports
  // what is wrong.
  return byContent == DocumentFormat::Other ? byName : byContent;
}

bool IsTextFormat(DocumentFormat format) {
  return format == DocumentFormat::PlainText || format == DocumentFormat::Html;
}

Result<QString> ExtractText(const QString& path, const ExtractOptions& options) {
  // Only the first kFormatSniffBytes are read to choose a reader. A missing or unreadable file
  // fails here with that read's status.
  Result<QByteArray> head = ReadFileHead(path, kFormatSniffBytes);
  if (!head) return head.status();
  const DocumentFormat format = DetectFormat(path, *head);
  // For an unknown format the order is: the suite when usable, else a refusal for binary-looking
  // bytes, else a plain-text reading.
  if (format == DocumentFormat::Other) {
    if (options.office.usable()) return ReadWithOfficeSuite(path, options);
    if (LooksBinary(*head))
      return Status::Error(ErrorKind::Unsupported, path + QStringLiteral(": no reader for this format"));
    return ReadPlainTextFile(path, options.maxTextBytes);
  }
  Result<QString> text = ReadWithOwnReader(path, format, options);
  // A document our reader could not parse gets a second reading by the office
  // suite; one it refused for a bound (a zip bomb, an oversized part) does not,
  // as the suite would only spend minutes inflating the same bytes.
  const ErrorKind refusal = text ? ErrorKind::Ok : text.status().kind();
  // Text formats are never read a second time, and neither is a missing file. If the suite also
  // fails, the first reader's error is returned rather than the suite's.
  if (!text && !IsTextFormat(format) && refusal != ErrorKind::NotFound && refusal != ErrorKind::Unsupported &&
      options.office.usable()) {
    Result<QString> second = ReadWithOfficeSuite(path, options);
    if (second) return second;
  }
  // Carriage returns are normalized only in successful document-format text. Text formats are
  // returned exactly as their reader gave them.
  if (text && !IsTextFormat(format) && text->contains(u'\r')) *text = NormalizeLineEnds(*text);
  return text;
}

}  // namespace tavik
