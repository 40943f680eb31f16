#include "ui/win32_prompt.h"

#include <windows.h>

#include <string>

namespace ravelin {

PromptAnswer Win32Prompt::Show(std::wstring_view caption, std::wstring_view text,
                               PromptButtons buttons) {
  const std::wstring captionText(caption);
  const std::wstring body(text);
  const UINT type = MB_TASKMODAL | (buttons == PromptButtons::kYesNo ? MB_YESNO | MB_ICONQUESTION
                                                                     : MB_OK | MB_ICONINFORMATION);
  const int answer = MessageBoxW(nullptr, body.c_str(), captionText.c_str(), type);
  if (buttons == PromptButtons::kOk) return PromptAnswer::kOk;
  return answer == IDYES ? PromptAnswer::kYes : PromptAnswer::kNo;
}

}  // namespace ravelin
