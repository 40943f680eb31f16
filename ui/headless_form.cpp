/*
 * Keeps the main window in memory as one State per table row and plays the user's part on it.
 * Callers name a control, and At finds its State by a linear search. Program writes and simulated
 * typing both change text through ChangeContent, which decides whether handlers hear of it. Click
 * and Pick store the new state before they raise the event, so a handler that reads the form sees
 * the result. Posted tasks wait in a queue until DrainPosted runs them on its caller's thread.
 */
#include "ui/headless_form.h"

#include <stdexcept>
#include <string>

#include "ui/convert.h"

namespace ravelin {

// Each State keeps a pointer to its table row, so kind, flags and parent are read from the table
// and never copied.
HeadlessForm::HeadlessForm() {
  for (const ControlRow& row : MainWindowControls()) {
    State state;
    state.row = &row;
    state.text = row.text;
    for (auto item : InitialItems(row.name)) state.items.emplace_back(item);
    states_.push_back(std::move(state));
  }
}

// An unknown name throws instead of returning a default, so a misspelt control stops the caller at
// once.
HeadlessForm::State& HeadlessForm::At(std::wstring_view control) {
  for (State& state : states_) {
    if (state.row->name == control) return state;
  }
  throw std::out_of_range("no control " + std::string(control.begin(), control.end()));
}

const HeadlessForm::State& HeadlessForm::At(std::wstring_view control) const {
  return const_cast<HeadlessForm*>(this)->At(control);
}

// The text is stored and the count raised before the handlers run, so a handler that calls Text
// gets the new value.
void HeadlessForm::ChangeContent(State& state, std::wstring text) {
  state.text = std::move(text);
  // A single-line edit notifies on every write; a multi-line one never does.
  if (state.row->kind == ControlKind::kEdit && !(state.row->flags & kMultiLine)) {
    ++state.contentChanged;
    Raise(state.row->name, FormEvent::kContentChanged);
  }
}

std::wstring HeadlessForm::Text(std::wstring_view control) const {
  return At(control).text;
}
void HeadlessForm::SetText(std::wstring_view control, std::wstring_view text) {
  ChangeContent(At(control), std::wstring(text));
}
bool HeadlessForm::Enabled(std::wstring_view control) const {
  return At(control).enabled;
}
void HeadlessForm::SetEnabled(std::wstring_view control, bool enabled) {
  At(control).enabled = enabled;
}
bool HeadlessForm::Checked(std::wstring_view control) const {
  return At(control).checked;
}
void HeadlessForm::SetChecked(std::wstring_view control, bool checked) {
  At(control).checked = checked;
}
int HeadlessForm::Selection(std::wstring_view control) const {
  return At(control).selection;
}
void HeadlessForm::SetSelection(std::wstring_view control, int index) {
  State& state = At(control);
  // An index outside the list clears the selection: with 3 items, 3 becomes -1. No event is raised
  // here, unlike in Pick.
  state.selection = index >= 0 && index < static_cast<int>(state.items.size()) ? index : -1;
}
int HeadlessForm::ItemCount(std::wstring_view control) const {
  return static_cast<int>(At(control).items.size());
}
std::wstring HeadlessForm::ItemText(std::wstring_view control, int index) const {
  const State& state = At(control);
  if (index < 0 || index >= static_cast<int>(state.items.size())) return {};
  return state.items[index];
}
int HeadlessForm::AddItem(std::wstring_view control, std::wstring_view text) {
  State& state = At(control);
  state.items.emplace_back(text);
  state.itemData.push_back(0);
  return static_cast<int>(state.items.size()) - 1;
}
int32_t HeadlessForm::ItemData(std::wstring_view control, int index) const {
  const State& state = At(control);
  if (index < 0 || index >= static_cast<int>(state.items.size())) return 0;
  return state.itemData[index];
}
void HeadlessForm::SetItemData(std::wstring_view control, int index, int32_t data) {
  State& state = At(control);
  if (index < 0 || index >= static_cast<int>(state.items.size())) return;
  state.itemData[index] = data;
}
void HeadlessForm::DeleteItem(std::wstring_view control, int index) {
  State& state = At(control);
  if (index < 0 || index >= static_cast<int>(state.items.size())) return;
  state.items.erase(state.items.begin() + index);
  state.itemData.erase(state.itemData.begin() + index);
  // As LB_DELETESTRING: deleting the selected item leaves no selection.
  if (state.selection == index) {
    state.selection = -1;
  } else if (state.selection > index) {
    // The items after the deleted one move up, so the selection follows its item: deleting 1 with
    // 3 selected leaves 2.
    --state.selection;
  }
}
void HeadlessForm::DeleteAllItems(std::wstring_view control) {
  State& state = At(control);
  state.items.clear();
  state.itemData.clear();
  state.selection = -1;
}
int HeadlessForm::Position(std::wstring_view control) const {
  return At(control).position;
}
void HeadlessForm::SetPosition(std::wstring_view control, int position) {
  At(control).position = position < 1 ? 1 : position > 17 ? 17 : position;
}

void HeadlessForm::Post(std::function<void()> task) {
  // The task is queued before its wake-up is counted, so a drain on another thread can't use up
  // the wake-up and miss the task.
  posted_.Push(std::move(task));
  std::lock_guard lock(wakeMutex_);
  ++wakeUps_;
}

size_t HeadlessForm::PostedCount() {
  return posted_.Count();
}

void HeadlessForm::LoseWakeUps(int n) {
  std::lock_guard lock(wakeMutex_);
  // Losses add up and are taken from the next wake-ups to be drained, including those already
  // pending.
  wakeUpsToLose_ += n;
}

// Uses up one wake-up per turn until none is left. A lost one is counted off without running the
// queue: after two posts and LoseWakeUps(1), the first turn does nothing and the second calls
// RunQueued.
void HeadlessForm::DrainPosted() {
  for (;;) {
    {
      std::lock_guard lock(wakeMutex_);
      if (wakeUps_ == 0) return;
      --wakeUps_;
      if (wakeUpsToLose_ > 0) {
        --wakeUpsToLose_;
        continue;
      }
    }
    // Runs outside the lock, because a task may call Post, which takes wakeMutex_ itself.
    posted_.RunQueued();
  }
}

void HeadlessForm::Click(std::wstring_view control) {
  State& state = At(control);
  if (!state.enabled) return;
  switch (state.row->kind) {
    case ControlKind::kCheckBox:
      state.checked = !state.checked;
      break;
    case ControlKind::kRadio:
      // Radio buttons in one group box clear each other.
      for (State& other : states_) {
        if (other.row->kind == ControlKind::kRadio && other.row->parent == state.row->parent) {
          other.checked = false;
        }
      }
      state.checked = true;
      break;
    case ControlKind::kButton:
    case ControlKind::kHyperlink:
      break;
    default:
      // Other kinds return before the Raise below, so clicking a label or an edit box raises
      // nothing.
      return;
  }
  Raise(state.row->name, FormEvent::kClicked);
}

// Feeds the keys one at a time, and each accepted key is a separate content change. With a limit
// of 3 and "12" in the box, typing "345" gives "123" and one change.
void HeadlessForm::Type(std::wstring_view control, std::wstring_view keys) {
  State& state = At(control);
  if (!state.enabled) return;
  const bool byteInput = state.row->flags & kByteInput;
  const size_t limit = state.row->flags & kMaxLength3 ? 3 : 0;
  for (wchar_t key : keys) {
    if (byteInput && !ByteInputAccepts(key, state.text.size(), limit)) continue;
    // Read afresh for each key, since a handler run by the previous key may have rewritten the
    // text.
    std::wstring text = state.text;
    if (key == L'\b') {
      if (text.empty()) continue;
      text.pop_back();
    } else if (key >= 0x20) {
      if (limit && text.size() >= limit) continue;
      text.push_back(key);
    } else {
      continue;
    }
    ChangeContent(state, std::move(text));
  }
}

// Replaces the whole text in one change, without the per-key digit and length checks of Type. A
// byte-input box is brought back into range by Leave.
void HeadlessForm::Paste(std::wstring_view control, std::wstring_view text) {
  State& state = At(control);
  if (!state.enabled) return;
  ChangeContent(state, std::wstring(text));
}

void HeadlessForm::Leave(std::wstring_view control) {
  State& state = At(control);
  if (!(state.row->flags & kByteInput)) return;
  std::wstring clamped = ByteInputText(state.text);
  // Text already in its final form is left alone, so no extra change is raised. "300" becomes
  // "255", "007" becomes "7" and "0" becomes empty.
  if (clamped != state.text) ChangeContent(state, std::move(clamped));
}

void HeadlessForm::Pick(std::wstring_view control, int index) {
  State& state = At(control);
  // A bad index is ignored and the old selection stays, whereas SetSelection would clear it.
  if (!state.enabled || index < 0 || index >= static_cast<int>(state.items.size())) return;
  state.selection = index;
  if (state.row->kind == ControlKind::kDropList) {
    Raise(state.row->name, FormEvent::kSelectionChanged);
  }
}

int HeadlessForm::ContentChangedCount(std::wstring_view control) const {
  return At(control).contentChanged;
}

}  // namespace ravelin
