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

  // Shows the box and returns once it is answered. On the window's thread.
  PromptAnswer Show(std::wstring_view caption, std::wstring_view text, PromptButtons buttons) {
    ++open_;
    const struct Closed {
      int& open;
      ~Closed() { --open; }
    } closed{open_};
    return Ask(caption, text, buttons);
  }

  // Whether a box is open now. Its message loop goes on dispatching the
  // window's messages, so a switch key can arrive in the middle of the
  // handler that asked, before the player has answered.
  bool AnyOpen() const { return open_ > 0; }

 protected:
  virtual PromptAnswer Ask(std::wstring_view caption, std::wstring_view text,
                           PromptButtons buttons) = 0;

 private:
  int open_ = 0;  // the window's thread only
};

inline constexpr std::wstring_view kInfoCaption = L"信息：";

}  // namespace ravelin
