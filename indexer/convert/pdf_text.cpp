// poppler-cpp behind a value-returning function. poppler reports errors through one
// process-wide callback; ours keeps the messages of the conversion running on the
// calling thread and never prints them.
#include "indexer/convert/pdf_text.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <QStringList>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "indexer/convert/child_process.h"
#include "indexer/convert/conversion_limits.h"
#include "indexer/convert/text_file.h"

namespace tavik {
namespace {

// Diagnostics of the conversion running on this thread, or null when none runs.
thread_local QStringList* t_diagnostics = nullptr;

// poppler may call this from any thread. Messages are kept only when that thread has a
// DiagnosticsScope open, and at most 20 of them.
void CollectDiagnostic(const std::string& message, void*) {
  if (t_diagnostics && t_diagnostics->size() < 20)
    *t_diagnostics << QString::fromStdString(message).trimmed();
}

// The callback is installed once per process; each scope then points its thread's pointer at its
// own list until it is destroyed.
class DiagnosticsScope {
 public:
  DiagnosticsScope() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(CollectDiagnostic, nullptr); });
    t_diagnostics = &m_messages;
  }
  ~DiagnosticsScope() { t_diagnostics = nullptr; }
  // Extract reports only the first message when loading fails.
  QString First() const { return m_messages.isEmpty() ? QString() : m_messages.first(); }

 private:
  QStringList m_messages;
};

QString FromUstring(const poppler::ustring& s) {
  const poppler::byte_array utf8 = s.to_utf8();
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

Result<QString> Extract(const QString& path) {
  // The scope is opened before the load, so messages raised while loading are collected.
  DiagnosticsScope diagnostics;
  Result<QByteArray> bytes = ReadWholeFile(path, kMaxDocumentBytes);
  if (!bytes) return bytes.status();
  // poppler takes the length as an int.
  if (bytes->size() > std::numeric_limits<int>::max())
    return Status::Error(ErrorKind::Unsupported, path + QStringLiteral(": too large"));
  // bytes is declared before doc, so doc is destroyed first while the buffer it was loaded from
  // still exists.
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(bytes->constData(), int(bytes->size())));
  if (!doc) {
    const QString why = diagnostics.First();
    return Status::Error(ErrorKind::Corrupt,
                         path + QStringLiteral(": not a readable PDF") +
                             (why.isEmpty() ? QString() : QStringLiteral(" (") + why + u')'));
  }
  if (doc->is_locked())
    return Status::Error(ErrorKind::Unsupported, path + QStringLiteral(": PDF is password protected"));
  QString text;
  const int pages = doc->pages();
  // The limit is checked only before each page, so the last page may pass it; the truncation below
  // trims the excess.
  for (int i = 0; i < pages && text.size() < kMaxDocumentChars; ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) continue;
    const QString pageText =
        FromUstring(page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout));
    // Pages are joined by one newline, unless the page before already ends with one.
    if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
    text += pageText;
  }
  if (text.size() > kMaxDocumentChars) text.truncate(kMaxDocumentChars);
  return text;
}

}  // namespace

// Exceptions from poppler become Internal errors instead of leaving this function.
Result<QString> PdfToTextInProcess(const QString& path) {
  try {
    return Extract(path);
  } catch (const std::exception& e) {
    return Status::Error(ErrorKind::Internal,
                         path + QStringLiteral(": PDF reader failed (") + QString::fromUtf8(e.what()) + u')');
  } catch (...) {
    return Status::Error(ErrorKind::Internal, path + QStringLiteral(": PDF reader failed"));
  }
}

// Success is "T" followed by the UTF-8 text. A failure is "E", the kind's number, a blank and the
// message, e.g. kind 4 with "x: bad" gives "E4 x: bad".
QByteArray EncodePdfAnswer(const Result<QString>& text) {
  if (text) return QByteArray("T") + text->toUtf8();
  return QByteArray("E") + QByteArray::number(int(text.status().kind())) + ' ' +
         text.status().message().toUtf8();
}

Result<QString> DecodePdfAnswer(const QByteArray& answer) {
  // Everything after the "T" is the text, even if it is empty.
  if (answer.startsWith('T')) return QString::fromUtf8(answer.constData() + 1, answer.size() - 1);
  const qsizetype blank = answer.indexOf(' ');
  bool number = false;
  // blank > 1 requires at least one character between "E" and the blank. Anything that is not a
  // number leaves number false.
  const int kind = answer.startsWith('E') && blank > 1 ? answer.mid(1, blank - 1).toInt(&number) : 0;
  // Only kinds above Ok and up to Aborted are accepted; an empty, truncated or unknown answer
  // becomes Internal.
  if (!number || kind <= int(ErrorKind::Ok) || kind > int(ErrorKind::Aborted))
    return Status::Error(ErrorKind::Internal, QStringLiteral("tavik-pdftext: an answer that cannot be read"));
  return Status::Error(ErrorKind(kind), QString::fromUtf8(answer.mid(blank + 1)));
}

QString PdfHelperProgram() {
  // Looked up once per process and cached. The build path is used only when TAVIK_PDFTEXT_BUILD is
  // defined.
  static const QString program = [] {
#ifdef TAVIK_PDFTEXT_BUILD
    const QString built = QStringLiteral(TAVIK_PDFTEXT_BUILD);
#else
    const QString built;
#endif
    return FindOwnHelper(QStringLiteral("tavik-pdftext"), built, true);
  }();
  return program;
}

Result<QString> PdfToText(const QString& path) {
  const QString program = PdfHelperProgram();
  // With no helper, or a path that cannot be handed to it, the PDF is read in this process.
  if (program.isEmpty()) return PdfToTextInProcess(path);
  // The text is at most kMaxDocumentChars UTF-16 units, three UTF-8 bytes each.
  const ChildFileArgument argument(path);
  if (argument.path().isEmpty()) return PdfToTextInProcess(path);
  Result<QByteArray> answer =
      RunTool(program, {QStringLiteral("--"), argument.path()}, {kToolTimeoutMs, 3 * kMaxDocumentChars + 64});
  // A failed run (timeout, crash, too much output) keeps its kind and gains the user's path.
  if (!answer)
    return Status::Error(answer.status().kind(), path + QStringLiteral(": ") + answer.status().message());
  Result<QString> text = DecodePdfAnswer(*answer);
  if (text || argument.path() == path) return text;
  // The helper names the file it was given: name the user's file instead.
  return Status::Error(text.status().kind(), QString(text.status().message()).replace(argument.path(), path));
}

}  // namespace tavik
