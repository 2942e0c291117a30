// poppler-cpp behind a value-returning function. poppler reports errors through one
// process-wide callback; ours keeps the messages of the conversion running on the
// calling thread and never prints them.
#include "indexer/convert/pdf_text.h"

#include "indexer/convert/conversion_limits.h"
#include "indexer/convert/text_file.h"

#include <QFileInfo>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

namespace tavik {
namespace {

// Diagnostics of the conversion running on this thread, or null when none runs.
thread_local QStringList* t_diagnostics = nullptr;

void CollectDiagnostic(const std::string& message, void*) {
  if (t_diagnostics && t_diagnostics->size() < 20) *t_diagnostics << QString::fromStdString(message).trimmed();
}

class DiagnosticsScope {
 public:
  DiagnosticsScope() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(CollectDiagnostic, nullptr); });
    t_diagnostics = &m_messages;
  }
  ~DiagnosticsScope() { t_diagnostics = nullptr; }
  QString First() const { return m_messages.isEmpty() ? QString() : m_messages.first(); }

 private:
  QStringList m_messages;
};

QString FromUstring(const poppler::ustring& s) {
  const poppler::byte_array utf8 = s.to_utf8();
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

Result<QString> Extract(const QString& path) {
  DiagnosticsScope diagnostics;
  Result<QByteArray> bytes = ReadWholeFile(path, kMaxDocumentBytes);
  if (!bytes) return bytes.status();
  if (bytes->size() > std::numeric_limits<int>::max())
    return Status::Error(ErrorKind::Unsupported, path + QStringLiteral(": too large"));
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(bytes->constData(), int(bytes->size())));
  if (!doc) {
    const QString why = diagnostics.First();
    return Status::Error(ErrorKind::Corrupt, path + QStringLiteral(": not a readable PDF") +
                                                 (why.isEmpty() ? QString() : QStringLiteral(" (") + why + u')'));
  }
  if (doc->is_locked())
    return Status::Error(ErrorKind::Unsupported, path + QStringLiteral(": PDF is password protected"));
  QString text;
  const int pages = doc->pages();
  for (int i = 0; i < pages && text.size() < kMaxDocumentChars; ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) continue;
    const QString pageText = FromUstring(page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout));
    if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
    text += pageText;
  }
  if (text.size() > kMaxDocumentChars) text.truncate(kMaxDocumentChars);
  return text;
}

}  // namespace

Result<QString> PdfToText(const QString& path) {
  try {
    return Extract(path);
  } catch (const std::exception& e) {
    return Status::Error(ErrorKind::Internal, path + QStringLiteral(": PDF reader failed (") +
                                                   QString::fromUtf8(e.what()) + u')');
  } catch (...) {
    return Status::Error(ErrorKind::Internal, path + QStringLiteral(": PDF reader failed"));
  }
}

}  // namespace tavik
