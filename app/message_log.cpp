#include "app/message_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include "common/native_files.h"
#include "common/program_files.h"

namespace tavik {

namespace {
constexpr QLatin1Char kLineBreak('\n');
// A long indexing run logs a line per file and rewrites its progress line many
// times a second; a pane shown and selected anew each time would cost the window
// more than the indexing itself. The view is brought up to date at once when it
// was last updated at least this long ago, else once the interval is over.
constexpr int kViewInterval = 50;
}  // namespace

MessageLog::MessageLog(EventPump& pump, std::function<void()> ensureWindow)
    : m_pump(pump), m_ensureWindow(std::move(ensureWindow)) {}

MessageLog::~MessageLog() { CloseLogFile(); }

bool MessageLog::CountMessage() {
  ++MessageCount;
  if (MessageCount % 15 == 0) {
    MessageCount = 0;
    return true;
  }
  return false;
}

void MessageLog::LogMessage(const QString& message, int unit) {
  if (CountMessage() && m_view) {
    FlushView();  // the repaint shows the panes as they are
    m_view->Repaint();
  }
  if (m_ensureWindow) m_ensureWindow();
  Show(message, unit);
  if (m_file.isOpen()) WriteLine(message);
  m_pump.ProcessEvents();
}

void MessageLog::ProgressStart(int unit) {
  CountMessage();
  BeginInPlace(unit);
}

void MessageLog::ProgressShow(const QString& text, int unit) { ShowInPlace(text, unit); }

void MessageLog::FlushView() {
  bool shown = false;
  for (int box = 0; box < 3; ++box) {
    if (m_pendingFrom[box] < 0) continue;
    const int from = m_pendingFrom[box];
    m_pendingFrom[box] = -1;
    if (!m_view) continue;
    m_view->UpdateBox(box, m_boxes[box].text, from, m_boxes[box].selStart(), m_boxes[box].selLength());
    shown = true;
  }
  if (shown) m_sinceView.start();
}

void MessageLog::LogSeparator() {
  CountMessage();
  if (m_file.isOpen()) WriteLine(QStringLiteral("  "));
}

int MessageLog::RewriteTail(LogBox& box, const QString& tail) {
  // What the old tail and the new one share stays (a percentage often changes
  // only its last digits); the rest is rewritten where it is.
  int keep = box.savedLength;
  const int oldEnd = int(box.text.size());
  for (int i = 0; i < tail.size() && keep < oldEnd && box.text[keep] == tail[i]; ++i) ++keep;
  box.text.truncate(box.savedLength);
  box.text.append(tail);
  box.lastLength = int(tail.size());
  return keep;
}

void MessageLog::Publish(int unit, int keep) {
  if (!m_view) return;
  int& pending = m_pendingFrom[BoxIndex(unit)];
  pending = pending < 0 ? keep : std::min(pending, keep);
  // Without an event loop nothing could show a deferred update later.
  if (!QCoreApplication::instance() || !m_sinceView.isValid() || m_sinceView.elapsed() >= kViewInterval) {
    FlushView();
    return;
  }
  if (m_flushQueued) return;
  m_flushQueued = true;
  QTimer::singleShot(kViewInterval - int(m_sinceView.elapsed()), &m_timerContext, [this] {
    m_flushQueued = false;
    FlushView();
  });
}

void MessageLog::Show(const QString& text, int unit) {
  LogBox& box = m_boxes[BoxIndex(unit)];
  const int keep = int(box.text.size());
  if (!box.text.isEmpty()) box.text.append(kLineBreak);
  box.savedLength = keep;  // the text before this message, without the break
  box.text.append(text);
  box.lastLength = int(text.size());
  Publish(unit, keep);
}

void MessageLog::ShowInPlace(const QString& text, int unit) {
  Publish(unit, RewriteTail(m_boxes[BoxIndex(unit)], text));
}

void MessageLog::Reset(int unit) {
  m_boxes[BoxIndex(unit)] = LogBox{};
  Publish(unit, 0);
}

void MessageLog::BeginInPlace(int unit) {
  LogBox& box = m_boxes[BoxIndex(unit)];
  const int keep = int(box.text.size());
  box.text.append(kLineBreak);
  box.savedLength = int(box.text.size());
  box.lastLength = 0;
  Publish(unit, keep);
}

bool MessageLog::OpenLogFile(const QString& outputDir) {
  CloseLogFile();
  const QString path = outputDir + QLatin1String(kLogFileName);
  // Unbuffered: every line reaches the file as it is written, so the log
  // survives a crash.
  return OpenFile(m_file, path, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered).ok();
}

void MessageLog::CloseLogFile() {
  if (m_file.isOpen()) m_file.close();
}

void MessageLog::WriteLine(const QString& line) { m_file.write((line + kLineBreak).toUtf8()); }

}  // namespace tavik
