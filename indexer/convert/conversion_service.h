// The document conversion service: the program's "word processor". It opens a
// document, saves it as plain text (UTF-8) for indexing or as a formatted view
// (an HTML page) for the result viewer, and closes it. It is started once per run
// (LocateWord) and stopped at exit (CloseWord); while it runs it owns a private
// work directory (mode 0700) that holds the two work files and the office suite's
// profile. Our own readers make it always available; the office suite, when
// installed, adds formats and renders formatted views; it is started at its first
// use and quits when the service stops. One thread uses it.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "common/result.h"
#include "indexer/convert/document_text.h"

namespace tavik {

// The work files, inside WorkDir(): the text of the document being indexed, and the
// view of the result being shown. The view file keeps its historic name although it
// holds an HTML page (UTF-8): the viewer loads it as HTML.
inline constexpr char kTextWorkFileName[] = "ahdge465hftf766gha.txt";
inline constexpr char kRichWorkFileName[] = "hgyet6454gfheyr8.rtf";

struct ConversionSettings {
  QString tempRoot;            // where the work directory is made; empty: the system's
  bool useOfficeSuite = true;  // look for soffice/libreoffice on PATH
  QString officeProgram;       // an explicit office program (tests); overrides the search
  bool officeServer = true;    // keep one suite process for all files (else one per file)
};

// An open document. Text of word-processor formats is read when it is opened;
// text files are read when saved (streamed, whatever their size).
class ConvertedDocument {
 public:
  const QString& path() const { return m_path; }
  DocumentFormat format() const { return m_format; }
  bool isOpen() const { return m_open; }

 private:
  friend class ConversionService;
  QString m_path;
  DocumentFormat m_format = DocumentFormat::Other;
  std::optional<QString> m_text;
  bool m_open = false;
};

class ConversionService {
 public:
  explicit ConversionService(ConversionSettings settings = {});
  ~ConversionService();
  ConversionService(const ConversionService&) = delete;
  ConversionService& operator=(const ConversionService&) = delete;

  // Starts the service when it is not running: makes the work directory and looks
  // for the office suite. True when the service runs; false when the directory
  // cannot be made.
  bool LocateWord();
  bool IsWordAvailable() const { return m_workDir != nullptr; }

  // Opens path. Fails when the service is not running (Invalid), when the file is
  // missing or unreadable, is binary data under a text name (Corrupt), has no
  // reader (Unsupported), or — for word-processor formats, whose text is read now —
  // when its reader fails (see ExtractText).
  Result<ConvertedDocument> OpenDocument(const QString& path);

  // Writes the document's text, UTF-8 with "\n" line ends, to target (overwritten).
  Status SaveAsText(const ConvertedDocument& document, const QString& target);
  // Writes the document's formatted view, an HTML page, to target (overwritten):
  // the office suite's rendering of a word-processor document when it can make
  // one, a text file's own page for HTML, else a simple page of the text's lines.
  Status SaveAsRichText(const ConvertedDocument& document, const QString& target);
  // Closes the document without saving anything back to it.
  void CloseDocument(ConvertedDocument& document);

  // Quits the office suite kept running between files (at the end of an index
  // run, so no suite idles until the program exits); its next use starts it again.
  void StopOfficeSuite();

  // Stops the service and removes the work directory. False when it was not
  // running or the directory could not be removed.
  bool CloseWord();

  // The work directory ending in "/", and the two work files; "" while stopped.
  QString WorkDir() const;
  QString TextWorkFile() const;
  QString RichWorkFile() const;
  bool HasOfficeSuite() const { return m_options.office.usable(); }
  // For callers that read text directly (ExtractText) with the same readers.
  const ExtractOptions& Options() const { return m_options; }

 private:
  Result<QString> DocumentText(const ConvertedDocument& document) const;

  ConversionSettings m_settings;
  std::unique_ptr<QTemporaryDir> m_workDir;
  ExtractOptions m_options;
};

}  // namespace tavik
