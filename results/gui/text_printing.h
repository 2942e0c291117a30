// Printing a shown result: its plain text line by line, each line wrapped at 72
// characters, in a fixed-pitch font so the lines keep their length. Which printer
// is used is asked through a chooser (the print dialog, or a PDF file in tests).
#pragma once

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace tavik {

// Sets up the printer; false when the user cancelled.
using PrinterChooser = std::function<bool(QPrinter& printer)>;

// The system's print dialog over `parent`.
PrinterChooser PrintDialogChooser(QWidget* parent);

// Prints WrapLines(text, 72) and ends the job; false when the printer cannot print.
bool PrintWrappedText(const QString& text, QPrinter& printer);

}  // namespace tavik
