#include "app/message_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include "common/program_files.h"

namespace tavik {

namespace {
constexpr QLatin1Char kLineBreak('\n');
constexpr int kProgressInterval = 50;

// The length of the common prefix of two texts: what a view can keep.
int CommonPrefix(const QString& a, const QString& b) {
  const int n = int(std::min(a.size(), b.size()));
  int i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}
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
  FlushPending();
  if (CountMessage() && m_view) m_view->Repaint();
  if (m_ensureWindow) m_ensureWindow();
  txtOutputLog_Display(message, unit);
  if (m_file.isOpen()) WriteLine(message);
  m_pump.ProcessEvents();
}

void MessageLog::ProgressStart(int unit) {
  CountMessage();
  txtOutputLog_DisplayPositionReset(unit);
}

void MessageLog::ProgressShow(const QString& text, int unit) {
  // A long indexing run rewrites its progress line hundreds of thousands of
  // times; the view is brought up to date at most every kProgressInterval ms
  // and once more shortly after the last rewrite.
  if (m_view && m_sinceProgress.isValid() && m_sinceProgress.elapsed() < kProgressInterval) {
    LogBox& box = m_boxes[BoxIndex(unit)];
    box.LastText = text;
    box.text = box.SavedText + text;
    SelectLatest(box);
    int& from = m_pendingFrom[BoxIndex(unit)];
    from = from < 0 ? int(box.SavedText.size()) : std::min(from, int(box.SavedText.size()));
    if (!m_flushQueued && QCoreApplication::instance()) {
      m_flushQueued = true;
      QTimer::singleShot(kProgressInterval, &m_timerContext, [this] {
        m_flushQueued = false;
        FlushPending();
      });
    }
    return;
  }
  m_sinceProgress.start();
  txtOutputLog_DisplayPosition(text, unit);
}

void MessageLog::FlushPending() {
  for (int box = 0; box < 3; ++box) {
    if (m_pendingFrom[box] < 0) continue;
    const int from = m_pendingFrom[box];
    m_pendingFrom[box] = -1;
    if (m_view)
      m_view->UpdateBox(box, m_boxes[box].text, from, m_boxes[box].selStart, m_boxes[box].selLength);
  }
}

void MessageLog::LogSeparator() {
  CountMessage();
  if (m_file.isOpen()) WriteLine(QStringLiteral("  "));
}

void MessageLog::SelectLatest(LogBox& box) {
  box.selStart = int(box.text.size() - box.LastText.size());
  box.selLength = int(box.LastText.size());
}

void MessageLog::Publish(int nDU, int keep) {
  if (!m_view) return;
  int& pending = m_pendingFrom[BoxIndex(nDU)];
  if (pending >= 0) keep = std::min(keep, pending);
  pending = -1;
  const LogBox& box = m_boxes[BoxIndex(nDU)];
  m_view->UpdateBox(BoxIndex(nDU), box.text, keep, box.selStart, box.selLength);
}

void MessageLog::txtOutputLog_Display(const QString& sNewText, int nDU) {
  LogBox& box = m_boxes[BoxIndex(nDU)];
  box.LastText = sNewText;
  box.SavedText = box.text;
  const int keep = int(box.text.size());
  if (box.SavedText.isEmpty())
    box.text = sNewText;
  else
    box.text = box.SavedText + kLineBreak + sNewText;
  SelectLatest(box);
  Publish(nDU, keep);
}

void MessageLog::txtOutputLog_DisplayPosition(const QString& sNewText, int nDU) {
  LogBox& box = m_boxes[BoxIndex(nDU)];
  box.LastText = sNewText;
  const QString before = box.text;
  box.text = box.SavedText + sNewText;
  SelectLatest(box);
  Publish(nDU, CommonPrefix(before, box.SavedText));
}

void MessageLog::txtOutputLog_DisplayReset(int nDU) {
  LogBox& box = m_boxes[BoxIndex(nDU)];
  box = LogBox{};
  Publish(nDU, 0);
}

void MessageLog::txtOutputLog_DisplayPositionReset(int nDU) {
  LogBox& box = m_boxes[BoxIndex(nDU)];
  box.LastText.clear();
  const int keep = int(box.text.size());
  box.SavedText = box.text + kLineBreak;
  box.text = box.SavedText;
  SelectLatest(box);
  Publish(nDU, keep);
}

bool MessageLog::OpenLogFile(const QString& outputDir) {
  CloseLogFile();
  m_file.setFileName(outputDir + QLatin1String(kLogFileName));
  // Unbuffered: every line reaches the file as it is written, so the log
  // survives a crash.
  return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

void MessageLog::CloseLogFile() {
  if (m_file.isOpen()) m_file.close();
}

void MessageLog::WriteLine(const QString& line) { m_file.write((line + kLineBreak).toUtf8()); }

}  // namespace tavik
