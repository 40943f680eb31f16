// The prompt seam over MessageBoxW: no owner window, modal for the program.
#pragma once

#include "ui/prompt.h"

namespace ravelin {

class Win32Prompt final : public Prompt {
 protected:
  PromptAnswer Ask(std::wstring_view caption, std::wstring_view text,
                   PromptButtons buttons) override;
};

}  // namespace ravelin
