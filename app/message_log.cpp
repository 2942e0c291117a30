#include "app/message_log.h"

#include <QDir>

namespace tavik {

namespace {
constexpr QLatin1Char kLineBreak('\n');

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

void MessageLog::ProgressShow(const QString& text, int unit) { txtOutputLog_DisplayPosition(text, unit); }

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
  m_file.setFileName(outputDir + QStringLiteral("Tavik.log"));
  // Unbuffered: every line reaches the file as it is written, so the log
  // survives a crash.
  return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

void MessageLog::CloseLogFile() {
  if (m_file.isOpen()) m_file.close();
}

void MessageLog::WriteLine(const QString& line) {
  m_file.write((line + kLineBreak).toUtf8());
}

}  // namespace tavik
