// The conversion service over ExtractText and the line reader; see
// conversion_service.h. Text files are streamed from source to target so their
// size never matters; other documents are held as text between open and close.
#include "indexer/convert/conversion_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "common/native_files.h"
#include "indexer/convert/file_stream.h"
#include "indexer/convert/html_text.h"
#include "indexer/convert/office_server.h"
#include "indexer/convert/office_suite.h"
#include "indexer/convert/rich_view.h"
#include "indexer/convert/text_decoding.h"
#include "indexer/convert/text_file.h"
#include "indexer/convert/text_line_reader.h"

namespace tavik {
namespace {

// SaveAsText hands its buffer to the file once it reaches this size, so memory stays bounded
// however long the text is.
constexpr qsizetype kWriteChunkBytes = 1 << 20;

// Opens target for writing (replacing it) and runs write; reports open and write
// failures with the target's path.
Status WriteFile(const QString& target, const std::function<Status(QFile&)>& write) {
  // Truncate replaces any earlier content. The flush runs only when write succeeded, so a write
  // failure's status is the one reported.
  QFile file;
  if (Status opened = OpenFile(file, target, QIODevice::WriteOnly | QIODevice::Truncate); !opened.ok())
    return opened;
  // WriteBytes only receives the QFile, so it reads the target's path back from the object name.
  file.setObjectName(target);  // named in a failed write's message
  Status status = write(file);
  if (status.ok() && !file.flush())
    status = Status::Error(ErrorKind::IoError, target + QStringLiteral(": ") + file.errorString());
  return status;
}

// A short write counts as a failure, not only a returned −1.
Status WriteBytes(QFile& file, const QByteArray& bytes) {
  if (file.write(bytes) != bytes.size())
    return Status::Error(ErrorKind::IoError, file.objectName() + QStringLiteral(": ") + file.errorString());
  return Status::Ok();
}

// Streams a text file's lines into a sink, one line at a time.
Status ForEachLine(const QString& path, const std::function<Status(QStringView)>& sink) {
  TextLineReader reader;
  if (Status s = reader.Open(path); !s.ok()) return s;
  QString line;
  while (reader.ReadLine(line))
    if (Status s = sink(line); !s.ok()) return s;
  return reader.status();
}

}  // namespace

ConversionService::ConversionService(ConversionSettings settings) : m_settings(std::move(settings)) {}

// Stopping the suite and removing the work directory happen here as well, so a service that is
// never closed leaves no directory behind.
ConversionService::~ConversionService() { CloseWord(); }

bool ConversionService::LocateWord() {
  // A running service is kept as it is: the office suite is not searched for again and the work
  // directory is not remade.
  if (m_workDir) return true;
  const QString root = m_settings.tempRoot.isEmpty() ? QDir::tempPath() : m_settings.tempRoot;
  auto dir = std::make_unique<QTemporaryDir>(QDir(root).filePath(QStringLiteral("tavik-XXXXXX")));
  if (!dir->isValid()) return false;
  // QTemporaryDir makes it 0700 already; say so explicitly, it is the point.
  QFile::setPermissions(dir->path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Precedence: an explicit program first, else a search when useOfficeSuite is set, else no
  // suite.
  const QString program = !m_settings.officeProgram.isEmpty() ? m_settings.officeProgram
                          : m_settings.useOfficeSuite         ? FindOfficeProgram()
                                                              : QString();
  // Options are rebuilt on each start, so no suite from an earlier run is carried over.
  m_options = ExtractOptions{};
  if (!program.isEmpty()) {
    const QString profile = dir->filePath(QStringLiteral("office-profile"));
    m_options.office = OfficeSuite{program, profile, dir->path()};
    if (m_settings.officeServer) m_options.office.server = OfficeServer::ForOffice(program, profile);
  }
  // The directory is stored only after everything is set up; an invalid directory returns false
  // with the service still stopped.
  m_workDir = std::move(dir);
  return true;
}

void ConversionService::StopOfficeSuite() {
  if (m_options.office.server) m_options.office.server->Stop();
}

bool ConversionService::CloseWord() {
  if (!m_workDir) return false;
  StopOfficeSuite();  // before its profile is removed under it
  // The directory is forgotten and the options cleared even when removal fails; only the return
  // value reports it.
  const bool removed = m_workDir->remove();
  m_workDir.reset();
  m_options = ExtractOptions{};
  return removed;
}

// The trailing "/" lets the work file names be appended directly.
QString ConversionService::WorkDir() const { return m_workDir ? m_workDir->path() + u'/' : QString(); }
QString ConversionService::TextWorkFile() const {
  return m_workDir ? WorkDir() + QLatin1String(kTextWorkFileName) : QString();
}
QString ConversionService::RichWorkFile() const {
  return m_workDir ? WorkDir() + QLatin1String(kRichWorkFileName) : QString();
}

Result<ConvertedDocument> ConversionService::OpenDocument(const QString& path) {
  if (!m_workDir)
    return Status::Error(ErrorKind::Invalid,
                         path + QStringLiteral(": the conversion service is not running"));
  // One head read serves both format detection and the binary-data checks below.
  Result<QByteArray> head = ReadFileHead(path, kFormatSniffBytes);
  if (!head) return head.status();
  ConvertedDocument document;
  document.m_path = path;
  document.m_format = DetectFormat(path, *head);
  // Without an office suite, an unknown format is read as plain text unless its head looks binary.
  // With a suite it stays Other, carries no text, and is extracted or rendered at save time.
  if (document.m_format == DocumentFormat::Other && !HasOfficeSuite()) {
    if (LooksBinary(*head))
      return Status::Error(ErrorKind::Unsupported, path + QStringLiteral(": no reader for this format"));
    document.m_format = DocumentFormat::PlainText;
  }
  // Text formats are not read here; SaveAsText streams them later. Only the binary check and the
  // compressed-stream check run now.
  if (IsTextFormat(document.m_format)) {
    if (LooksBinary(*head))
      return Status::Error(ErrorKind::Corrupt, path + QStringLiteral(": binary data, not text"));
    // A damaged, cut-short or oversized compressed text fails here, where the
    // caller reports it, rather than halfway through saving its text.
    if (IsCompressedName(path))
      if (Result<qint64> length = StreamLength(path); !length) return length.status();
  } else if (document.m_format != DocumentFormat::Other) {
    Result<QString> text = ExtractText(path, m_options);
    if (!text) return text.status();
    document.m_text = std::move(*text);
  }
  document.m_open = true;
  return document;
}

// Word-processor text was stored at open. Formats without stored text, such as Html and Other, are
// extracted again on each call.
Result<QString> ConversionService::DocumentText(const ConvertedDocument& document) const {
  if (document.m_text) return *document.m_text;
  return ExtractText(document.m_path, m_options);
}

Status ConversionService::SaveAsText(const ConvertedDocument& document, const QString& target) {
  if (!document.m_open)
    return Status::Error(ErrorKind::Invalid, target + QStringLiteral(": no open document"));
  if (document.m_format == DocumentFormat::PlainText) {
    // Each line is written followed by one "\n". The buffer is swapped out with std::exchange
    // whenever it reaches kWriteChunkBytes, and the rest is written only when the whole stream was
    // read.
    return WriteFile(target, [&](QFile& file) {
      QByteArray buffer;
      Status status = ForEachLine(document.m_path, [&](QStringView line) {
        buffer += line.toUtf8();
        buffer += '\n';
        return buffer.size() < kWriteChunkBytes ? Status::Ok() : WriteBytes(file, std::exchange(buffer, {}));
      });
      return status.ok() ? WriteBytes(file, buffer) : status;
    });
  }
  Result<QString> text = DocumentText(document);
  if (!text) return text.status();
  return WriteFile(target, [&](QFile& file) { return WriteBytes(file, text->toUtf8()); });
}

Status ConversionService::SaveAsRichText(const ConvertedDocument& document, const QString& target) {
  if (!document.m_open)
    return Status::Error(ErrorKind::Invalid, target + QStringLiteral(": no open document"));
  // Only the file name is used as the title, for example "notes.txt.gz", never the directory.
  const QString title = QFileInfo(document.m_path).fileName();
  switch (document.m_format) {
    case DocumentFormat::PlainText:
      return WriteFile(target, [&](QFile& file) {
        RichViewWriter view(file, title);
        Status status = ForEachLine(document.m_path, [&](QStringView line) {
          view.AddLine(line);
          return Status::Ok();
        });
        Status finished = view.Finish();
        return status.ok() ? finished : status;
      });
    case DocumentFormat::Html: {
      // The page itself, re-encoded: a UTF-8 byte-order mark overrides whatever
      // charset its head declares.
      Result<QByteArray> bytes = ReadTextBytes(document.m_path, m_options.maxTextBytes);
      if (!bytes) return bytes.status();
      return WriteFile(target, [&](QFile& file) {
        return WriteBytes(file, "\xEF\xBB\xBF" + DecodeHtml(*bytes).toUtf8());
      });
    }
    default:
      break;
  }
  // The suite's page is written as it comes. When the suite fails, the code falls through to a
  // page built from the document's text lines.
  if (HasOfficeSuite()) {
    Result<QByteArray> page = ConvertWithOfficeSuite(m_options.office, document.m_path, OfficeOutput::Html);
    if (page) return WriteFile(target, [&](QFile& file) { return WriteBytes(file, *page); });
  }
  Result<QString> text = DocumentText(document);
  if (!text) return text.status();
  return WriteFile(target, [&](QFile& file) {
    RichViewWriter view(file, title);
    for (const QString& line : SplitLines(*text)) view.AddLine(line);
    return view.Finish();
  });
}

void ConversionService::CloseDocument(ConvertedDocument& document) {
  // Path and format are kept. With m_open false, both Save calls then refuse the document with
  // Invalid.
  document.m_text.reset();
  document.m_open = false;
}

}  // namespace tavik
