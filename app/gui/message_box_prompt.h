// The prompt port over QMessageBox and QFileDialog.
#pragma once

#include "common/ports.h"

namespace tavik {

class MessageBoxPrompt final : public PromptPort {
 public:
  PromptAnswer Ask(const QString& title, const QString& text, PromptButtons buttons,
                   PromptIcon icon = PromptIcon::None) override;
  QString AskDirectory(const QString& title, const QString& start) override;
};

}  // namespace tavik
