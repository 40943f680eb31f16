#include "cheats/multipliers.h"

#include "ui/convert.h"

namespace ravelin {
namespace {

constexpr MultiplierBox kBoxes[] = {
    {L"编辑框_经验倍数1", L"选择框_经验倍数1", "0016E01B"},
    {L"编辑框_经验倍数2", L"选择框_经验倍数2", "0016E01A"},
    {L"编辑框_金钱倍数1", L"选择框_金钱倍数1", "0016E02A"},
    {L"编辑框_金钱倍数2", L"选择框_金钱倍数2", "0016E02A"},
};

}  // namespace

std::span<const MultiplierBox> MultiplierBoxes() {
  return kBoxes;
}

void BindMultipliers(Form& form, const GameAccess& game) {
  for (const MultiplierBox& m : kBoxes) {
    form.On(m.box, FormEvent::kContentChanged, [&form, &game, &m] {
      if (!form.Checked(m.gate)) return;
      game.WriteInt32(m.immediate, NumberToInt32(TextToNumber(form.Text(m.box)) * 100.0));
    });
  }
}

}  // namespace ravelin
