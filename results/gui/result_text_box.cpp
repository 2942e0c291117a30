// ResultTextBox over QTextEdit.
#include "results/gui/result_text_box.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>

namespace tavik {

namespace {

QTextCharFormat HighlightFormat() {
  QTextCharFormat f;
  f.setForeground(kHighlightColour);
  f.setFontWeight(QFont::Bold);
  return f;
}

// Selects the span with the cursor, clipped to the document.
void SelectSpan(QTextCursor& c, const TextSpan& span) {
  const qsizetype last = c.document()->characterCount() - 1;
  c.setPosition(int(std::clamp<qsizetype>(span.start, 0, last)));
  c.setPosition(int(std::clamp<qsizetype>(span.start + span.length, 0, last)), QTextCursor::KeepAnchor);
}

}  // namespace

bool ResultTextBox::Load(const PreparedFile& file) {
  Result<QString> text = ReadPreparedFile(file);
  if (!text) {
    Clear();
    return false;
  }
  if (file.html)
    m_box->setHtml(*text);
  else
    m_box->setPlainText(*text);
  m_file = file;
  return true;
}

void ResultTextBox::ShowPlainText(const QString& text) {
  m_file = {};
  m_box->setPlainText(text);
}

void ResultTextBox::Clear() {
  m_file = {};
  m_box->clear();
}

void ResultTextBox::ResetFormat() {
  QTextCharFormat f;
  f.setForeground(QColor(Qt::black));
  f.setFontWeight(QFont::Normal);
  f.setFontItalic(false);
  f.setFontUnderline(false);
  f.setFontStrikeOut(false);
  QTextCursor c(m_box->document());
  c.select(QTextCursor::Document);
  c.mergeCharFormat(f);
}

void ResultTextBox::Highlight(const std::vector<TextSpan>& spans) {
  if (spans.empty()) return;
  const QTextCharFormat f = HighlightFormat();
  // One cursor and one edit block: the layout is redone once, not per hit.
  QTextCursor c(m_box->document());
  c.beginEditBlock();
  for (const TextSpan& span : spans) {
    SelectSpan(c, span);
    c.mergeCharFormat(f);
  }
  c.endEditBlock();
}

void ResultTextBox::SelectHit(const TextSpan& span) {
  QTextCursor c(m_box->document());
  SelectSpan(c, span);
  c.mergeCharFormat(HighlightFormat());
  m_box->setTextCursor(c);
  m_box->ensureCursorVisible();
}

void ResultTextBox::ScrollTo(qsizetype position) {
  // Scrolled by the bar, not by moving the text cursor: the cursor's own format
  // would spill the highlight onto text next to it.
  QTextCursor c(m_box->document());
  c.setPosition(
      static_cast<int>(std::clamp<qsizetype>(position, 0, m_box->document()->characterCount() - 1)));
  QScrollBar* bar = m_box->verticalScrollBar();
  bar->setValue(bar->value() + m_box->cursorRect(c).top());
}

QString ResultTextBox::PlainText() const { return m_box->toPlainText(); }

}  // namespace tavik
