#include "cheats/flag_switches.h"

#include <string_view>

namespace ravelin {
namespace {

// One step of checking a warrior skill box: a flag byte written, or another
// box of the group unchecked (which raises no click).
struct SkillStep {
  std::string_view address;  // empty for an unchecking step
  int32_t value;
  std::wstring_view uncheck;
};

constexpr SkillStep Set(std::string_view address, int32_t value) {
  return {address, value, {}};
}
constexpr SkillStep Uncheck(std::wstring_view box) {
  return {{}, 0, box};
}

struct WarriorSkill {
  std::wstring_view box;
  std::string_view flag;
  SkillStep steps[5];
};

// The order of the steps is the game's long-standing one; keep it.
constexpr WarriorSkill kWarriorSkills[] = {
    {L"选择框_震气斩",
     "00572120",
     {Set("00572120", 1), Set("0057A12E", 0), Set("0057A12D", 0), Uncheck(L"选择框_刀刀烈火"),
      Uncheck(L"选择框_刀刀斩空")}},
    {L"选择框_刀刀斩空",
     "0057A12D",
     {Set("0057A12D", 1), Uncheck(L"选择框_刀刀烈火"), Uncheck(L"选择框_震气斩"),
      Set("00572120", 0), Set("0057A12E", 0)}},
    {L"选择框_刀刀烈火",
     "0057A12E",
     {Set("0057A12E", 1), Set("0057A12D", 0), Set("00572120", 0), Uncheck(L"选择框_震气斩"),
      Uncheck(L"选择框_刀刀斩空")}},
};

// A 16-bit flag: each write also covers 0x57A12D, the 刀刀斩空 byte.
constexpr std::wstring_view kInvisibleBox = L"选择框_隐身模式";
constexpr std::string_view kInvisibleFlag = "0057A12C";

struct Preset {
  std::wstring_view radio;
  std::string_view address;
  int32_t value;
};

constexpr Preset kPresets[] = {
    {L"单选框_低", "00572288", 1},
    {L"单选框_高", "00572288", 55},
    {L"单选框_一般", "0057228C", 1},
    {L"单选框_很好", "0057228C", 55},
};

}  // namespace

void BindFlagSwitches(Form& form, const GameAccess& access) {
  for (const WarriorSkill& skill : kWarriorSkills) {
    form.On(skill.box, FormEvent::kClicked, [&form, &access, &skill] {
      const GameSession game = access.Begin();
      if (!form.Checked(skill.box)) {
        game.WriteByte(skill.flag, 0);
        return;
      }
      for (const SkillStep& step : skill.steps) {
        if (step.address.empty()) {
          form.SetChecked(step.uncheck, false);
        } else {
          game.WriteByte(step.address, step.value);
        }
      }
    });
  }
  form.On(kInvisibleBox, FormEvent::kClicked, [&form, &access] {
    access.Begin().WriteInt16(kInvisibleFlag, form.Checked(kInvisibleBox) ? 1 : 0);
  });
  for (const Preset& preset : kPresets) {
    form.On(preset.radio, FormEvent::kClicked,
            [&access, &preset] { access.Begin().WriteInt32(preset.address, preset.value); });
  }
}

}  // namespace ravelin
