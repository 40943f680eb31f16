#include "ui/win32_prompt.h"

#include <windows.h>

#include <string>

namespace ravelin {

PromptAnswer Win32Prompt::Ask(std::wstring_view caption, std::wstring_view text,
                              PromptButtons buttons) {
  const std::wstring captionText(caption);
  const std::wstring body(text);
  // No icon: none of the program's boxes names one (the edition question
  // explicitly has none).
  const UINT type = MB_TASKMODAL | (buttons == PromptButtons::kYesNo ? MB_YESNO : MB_OK);
  const int answer = MessageBoxW(nullptr, body.c_str(), captionText.c_str(), type);
  if (buttons == PromptButtons::kOk) return PromptAnswer::kOk;
  return answer == IDYES ? PromptAnswer::kYes : PromptAnswer::kNo;
}

}  // namespace ravelin
