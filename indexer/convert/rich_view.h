// The simple formatted view of a text: an HTML page (UTF-8) with one paragraph per
// line, for documents the office suite cannot render (or when it is absent). Lines
// are added one at a time so a text of any size can be streamed into it.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>

#include "common/result.h"

namespace tavik {

class RichViewWriter {
 public:
  // Writes the page head at once; `title` names the page (escaped here).
  RichViewWriter(QIODevice& out, const QString& title);
  void AddLine(QStringView line);
  // Writes the page end and reports the first write error, if any.
  Status Finish();

 private:
  void Write(const QByteArray& bytes);
  QIODevice& m_out;
  QByteArray m_buffer;
  bool m_failed = false;
};

// HTML-escapes text (&, <, >, ").
QString EscapeHtml(QStringView text);

}  // namespace tavik
