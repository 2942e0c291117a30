// A rich text box that shows results: it loads a prepared file and remembers
// it (the box's "loaded-file name", which a move lets go of and loads again),
// shows a record's plain text, and colours keyword spans. Positions are the
// box's character positions, which equal those of its plain text.
#pragma once

#include <QColor>
#include <vector>

#include "results/keyword_finder.h"
#include "results/result_view.h"

class QTextEdit;

namespace tavik {

// Highlighted keywords: red 0, green 0, blue 255, bold.
inline const QColor kHighlightColour = QColor(0, 0, 255);

class ResultTextBox {
 public:
  explicit ResultTextBox(QTextEdit* box) : m_box(box) {}

  // Shows the file and remembers it; false (and an empty box) when it cannot be read.
  bool Load(const PreparedFile& file);
  // Shows plain text that comes from no file.
  void ShowPlainText(const QString& text);
  // Empties the box and forgets its file.
  void Clear();
  const PreparedFile& LoadedFile() const { return m_file; }

  // Black, no bold, italic, underline or strike-through, over the whole text.
  void ResetFormat();
  // Gives every span the highlight colour and bold.
  void Highlight(const std::vector<TextSpan>& spans);
  // Highlights one span and selects it, scrolled into view.
  void SelectHit(const TextSpan& span);
  // Scrolls the box so the line holding the position is at its top.
  void ScrollTo(qsizetype position);

  QString PlainText() const;
  QTextEdit* widget() const { return m_box; }

 private:
  QTextEdit* m_box;
  PreparedFile m_file;
};

}  // namespace tavik
