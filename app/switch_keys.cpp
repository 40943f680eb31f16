#include "app/switch_keys.h"

#include "gamelink/denied_write_notice.h"

namespace ravelin {
namespace {

// Page order: the two guards, then the "特殊" group row by row.
constexpr SwitchKey kKeys[] = {
    {L'1', L"选择框_HP保护", {}},
    {L'2', L"选择框_MP保护", {}},
    {L'3', L"选择框_刀刀斩空", {}},
    {L'4', L"选择框_隐身模式", {}},
    {L'5', L"选择框_震气斩", {}},
    {L'6', L"选择框_刀刀烈火", {}},
    {L'7', L"选择框_全屏清怪", L"选择框_全屏清怪2"},
    {L'8', L"选择框_经验倍数1", L"选择框_经验倍数2"},
    {L'9', L"选择框_金钱倍数1", L"选择框_金钱倍数2"},
};

// Milliseconds from `from` to `to` on the wrapping tick. Signed: a stamp a
// little before the latest (another process's clock for the keyboard) is
// earlier, not 49 days on.
int32_t Since(uint32_t from, uint32_t to) {
  return static_cast<int32_t>(to - from);
}

}  // namespace

std::span<const SwitchKey> SwitchKeys() {
  return kKeys;
}

std::wstring KeyName(const SwitchKey& key) {
  return std::wstring(L"Ctrl+Alt+") + key.digit;
}

std::wstring KeyTooltip(const SwitchKey& key, bool registered) {
  if (registered) return L"快捷键：" + KeyName(key);
  return L"快捷键 " + KeyName(key) + L" 已被其他程序占用";
}

bool HeldKeys::Silent(const Key& key, uint32_t time) {
  return Since(key.last, time) > static_cast<int32_t>(kRepeatSilenceMs);
}

bool HeldKeys::Press(size_t key, uint32_t time) {
  Key& k = keys_.at(key);
  const bool acts = !k.held || Silent(k, time);
  if (acts || Since(k.last, time) > 0) k.last = time;
  k.held = true;
  return acts;
}

void HeldKeys::LetGo(size_t key, uint32_t time) {
  Key& k = keys_.at(key);
  if (Since(k.last, time) >= 0) k.held = false;
}

void HeldKeys::Settle(size_t key, bool digitDown, uint32_t now) {
  Key& k = keys_.at(key);
  if (k.held && !digitDown && Since(k.last, now) < static_cast<int32_t>(kNoRepeatYetMs))
    k.held = false;
}

bool HeldKeys::AnyHeld() const {
  for (const Key& k : keys_) {
    if (k.held) return true;
  }
  return false;
}

bool HeldKeys::Watch(size_t key, bool digitDown, uint32_t now) {
  Key& k = keys_.at(key);
  if (k.held && !digitDown) k.held = false;
  return k.held && !Silent(k, now);
}

SwitchOutcome KeyDispatcher::Press(const SwitchKey& key) {
  // The box's handler is waiting on the player: a key that acted now would
  // change the game behind a question (an edition question answered No
  // would leave a patch running behind an unchecked box).
  if (prompt_.AnyOpen()) {
    sounds_.Play(SwitchOutcome::kRefused);
    return SwitchOutcome::kRefused;
  }
  // A game that refuses our writes is told by the refusal sound here, not by
  // a box over the game.
  QuietDeniedWrites quiet;
  SwitchOutcome outcome = key.otherSetBox.empty()
                              ? ClickBox(key.box)
                              : SwitchPatchByKey(key.box, key.otherSetBox, form_, game_, writer_);
  if (quiet.MetRefusal()) outcome = SwitchOutcome::kRefused;
  sounds_.Play(outcome);
  return outcome;
}

SwitchOutcome KeyDispatcher::ClickBox(std::wstring_view box) {
  // A disabled box (no game loaded) takes no click, and so no key.
  if (!form_.Enabled(box)) return SwitchOutcome::kRefused;
  const bool on = !form_.Checked(box);
  form_.SetChecked(box, on);
  form_.Raise(box, FormEvent::kClicked);
  if (form_.Checked(box) != on) return SwitchOutcome::kRefused;
  return on ? SwitchOutcome::kOn : SwitchOutcome::kOff;
}

}  // namespace ravelin
