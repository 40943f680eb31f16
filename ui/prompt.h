// Message boxes go through this seam: MessageBoxW in the program, a scripted
// answerer in tests. Boxes have no owner window and are task-modal.
#pragma once

#include <string_view>

namespace ravelin {

enum class PromptButtons { kOk, kYesNo };
enum class PromptAnswer { kOk, kYes, kNo };

class Prompt {
 public:
  virtual ~Prompt() = default;
  virtual PromptAnswer Show(std::wstring_view caption, std::wstring_view text,
                            PromptButtons buttons) = 0;
};

inline constexpr std::wstring_view kInfoCaption = L"信息：";

}  // namespace ravelin
