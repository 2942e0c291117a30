/*
 * Implements the prompt port with modal Qt dialogs parented to the active window. Ask converts the
 * icon and button choices into QMessageBox settings, runs the box and converts the pressed button
 * back into a PromptAnswer. AskDirectory opens a directory-only picker.
 */
#include "app/gui/message_box_prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace tavik {

PromptAnswer MessageBoxPrompt::Ask(const QString& title, const QString& text, PromptButtons buttons,
                                   PromptIcon icon) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(title);
  box.setText(text);
  switch (icon) {
    case PromptIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case PromptIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case PromptIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case PromptIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case PromptIcon::Critical:
      box.setIcon(QMessageBox::Critical);
      break;
  }
  switch (buttons) {
    case PromptButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case PromptButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case PromptButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case PromptButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  // exec returns the standard button that closed the box; Yes, No and Cancel map across directly.
  switch (box.exec()) {
    case QMessageBox::Yes:
      return PromptAnswer::Yes;
    case QMessageBox::No:
      return PromptAnswer::No;
    case QMessageBox::Cancel:
      return PromptAnswer::Cancel;
    // Any other result, including Ok, becomes PromptAnswer::Ok.
    default:
      return PromptAnswer::Ok;
  }
}

QString MessageBoxPrompt::AskDirectory(const QString& title, const QString& start) {
  // Qt returns an empty string when the dialog is cancelled. Symlinks in the chosen path are kept
  // as they are, not resolved.
  return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start,
                                           QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

}  // namespace tavik
