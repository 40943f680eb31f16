// The control model in memory, with the same rules as the Win32 view, and
// the user's actions (click, type, pick, leave a box) for tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/form.h"
#include "ui/posted_tasks.h"
#include "ui/threads.h"

namespace ravelin {

class HeadlessForm : public Form {
 public:
  HeadlessForm();  // every control of the table in its initial state

  std::wstring Text(std::wstring_view control) const override;
  void SetText(std::wstring_view control, std::wstring_view text) override;
  bool Enabled(std::wstring_view control) const override;
  void SetEnabled(std::wstring_view control, bool enabled) override;
  bool Checked(std::wstring_view control) const override;
  void SetChecked(std::wstring_view control, bool checked) override;
  int Selection(std::wstring_view control) const override;
  void SetSelection(std::wstring_view control, int index) override;
  int ItemCount(std::wstring_view control) const override;
  std::wstring ItemText(std::wstring_view control, int index) const override;
  int AddItem(std::wstring_view control, std::wstring_view text) override;
  int32_t ItemData(std::wstring_view control, int index) const override;
  void SetItemData(std::wstring_view control, int index, int32_t data) override;
  void DeleteItem(std::wstring_view control, int index) override;
  void DeleteAllItems(std::wstring_view control) override;
  int Position(std::wstring_view control) const override;
  void SetPosition(std::wstring_view control, int position) override;
  std::wstring Title() const override { return title_; }
  void SetTitle(std::wstring_view title) override { title_ = title; }
  void Post(std::function<void()> task) override;

  // Delivers the wake-ups sent so far, as the window's thread would: each
  // runs the tasks queued (a task that opens a box may call this again, as
  // the box's message loop would).
  void DrainPosted();
  size_t PostedCount();
  // The next n wake-ups are lost, as a dialog loop that ends may drop the
  // message it has just fetched.
  void LoseWakeUps(int n);

  // The user's actions; a disabled control takes none of them.
  void Click(std::wstring_view control);
  void Type(std::wstring_view control, std::wstring_view keys);   // one key at a time; \b erases
  void Paste(std::wstring_view control, std::wstring_view text);  // replaces the text, unfiltered
  void Leave(std::wstring_view control);                          // focus loss
  void Pick(std::wstring_view control, int index);                // selection changed

  // How often each control's content-changed fired; for tests of the rules.
  int ContentChangedCount(std::wstring_view control) const;

 private:
  struct State {
    const ControlRow* row = nullptr;
    std::wstring text;
    bool enabled = true;
    bool checked = false;
    int selection = -1;
    int position = 1;
    std::vector<std::wstring> items;
    std::vector<int32_t> itemData;  // beside items, one each
    int contentChanged = 0;
  };
  State& At(std::wstring_view control);
  const State& At(std::wstring_view control) const;
  void ChangeContent(State& state, std::wstring text);

  std::vector<State> states_;
  std::wstring title_;
  PostedTasks posted_;
  Mutex wakeMutex_;
  int wakeUps_ = 0;
  int wakeUpsToLose_ = 0;
};

}  // namespace ravelin
