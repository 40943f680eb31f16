// A Prompt that records every box it is asked to show and answers from a
// script: the queued answers first, then the default answer for questions.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/prompt.h"

namespace ravelin::testing {

class ScriptedPrompt : public Prompt {
 public:
  struct Shown {
    std::wstring caption;
    std::wstring text;
    PromptButtons buttons;
  };

  void Answer(PromptAnswer answer) { queued_.push_back(answer); }
  void AnswerQuestionsWith(PromptAnswer answer) { questionDefault_ = answer; }
  // Runs once while the next box is open, as the monitor runs on meanwhile.
  void WhileNextIsOpen(std::function<void()> action) { whileOpen_ = std::move(action); }
  const std::vector<Shown>& Boxes() const { return shown_; }
  void Clear() { shown_.clear(); }

  PromptAnswer Ask(std::wstring_view caption, std::wstring_view text,
                   PromptButtons buttons) override {
    shown_.push_back({std::wstring(caption), std::wstring(text), buttons});
    if (whileOpen_) std::exchange(whileOpen_, nullptr)();
    if (!queued_.empty()) {
      const PromptAnswer answer = queued_.front();
      queued_.pop_front();
      return answer;
    }
    return buttons == PromptButtons::kOk ? PromptAnswer::kOk : questionDefault_;
  }

 private:
  std::deque<PromptAnswer> queued_;
  std::function<void()> whileOpen_;
  PromptAnswer questionDefault_ = PromptAnswer::kNo;
  std::vector<Shown> shown_;
};

}  // namespace ravelin::testing
