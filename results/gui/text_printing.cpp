// Printing through QPrinter, one line of text after another.
#include "results/gui/text_printing.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "results/result_view.h"
#include "text/reformat_text.h"

namespace tavik {

PrinterChooser PrintDialogChooser(QWidget* parent) {
  return [parent](QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  };
}

bool PrintWrappedText(const QString& text, QPrinter& printer) {
  if (!printer.isValid()) return false;
  // The painter draws one line per call and never breaks one, so the text's
  // own lines and the wrapping are resolved here first.
  const QStringList lines = WrapLines(text, kPrintLineWidth);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(10);
  painter.setFont(font);
  // Line by line, so nothing is added to the text (no page numbers, no margins
  // of a document layout); a page ends where the next line would not fit.
  const QFontMetrics metrics = painter.fontMetrics();
  const int height = printer.pageLayout().paintRectPixels(printer.resolution()).height();
  int y = metrics.ascent();
  for (const QString& line : lines) {
    if (y + metrics.descent() > height) {
      if (!printer.newPage()) break;
      y = metrics.ascent();
    }
    painter.drawText(0, y, line);
    y += metrics.lineSpacing();
  }
  painter.end();
  return printer.printerState() != QPrinter::Error;
}

}  // namespace tavik
