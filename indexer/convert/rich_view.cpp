// Simple HTML page from text; see rich_view.h.
#include "indexer/convert/rich_view.h"

#include <utility>

namespace tavik {
namespace {
// Once the buffered page reaches this many bytes (1 MiB), AddLine hands it to the device, so
// memory stays bounded however long the text is.
constexpr qsizetype kFlushBytes = 1 << 20;
}

QString EscapeHtml(QStringView text) {
  QString out;
  out.reserve(text.size() + text.size() / 8);
  for (QChar c : text) {
    switch (c.unicode()) {
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      case u'"':
        out += u"&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

RichViewWriter::RichViewWriter(QIODevice& out, const QString& title) : m_out(out) {
  m_buffer = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + EscapeHtml(title).toUtf8() +
             "</title>\n<style>p { margin: 0 0 0.5em 0; white-space: pre-wrap; }</style></head>\n<body>\n";
}

void RichViewWriter::AddLine(QStringView line) {
  // Lines holding only whitespace add no paragraph, so runs of blank lines leave no empty
  // paragraphs in the page.
  if (line.trimmed().isEmpty()) return;
  m_buffer += "<p>" + EscapeHtml(line).toUtf8() + "</p>\n";
  if (m_buffer.size() >= kFlushBytes) Write(std::exchange(m_buffer, {}));
}

void RichViewWriter::Write(const QByteArray& bytes) {
  // The first short write sets m_failed for good and every later write is skipped; Finish reports
  // the device's error string then.
  if (!m_failed && m_out.write(bytes) != bytes.size()) m_failed = true;
}

Status RichViewWriter::Finish() {
  m_buffer += "</body></html>\n";
  Write(std::exchange(m_buffer, {}));
  if (m_failed)
    return Status::Error(ErrorKind::IoError, QStringLiteral("cannot write the view: ") + m_out.errorString());
  return Status::Ok();
}

}  // namespace tavik
