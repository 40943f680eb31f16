#include "cheats/multipliers.h"

#include "cheats/code_patches.h"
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

int32_t MultiplierAmount(std::wstring_view text) {
  return NumberToInt32(TextToNumber(text) * 100.0);
}

void BindMultipliers(Form& form, const GameAccess& access, CodeWriterPort& writer) {
  for (const MultiplierBox& m : kBoxes) {
    form.On(m.box, FormEvent::kContentChanged, [&form, &access, &writer, &m] {
      // A pasted "-5" or "300" becomes what may be written; the change that
      // raises writes it.
      const std::wstring text = form.Text(m.box);
      const std::wstring limited = ByteInputText(text);
      if (limited != text) {
        form.SetText(m.box, limited);
        return;
      }
      if (!form.Checked(m.gate)) return;
      WriteMultiplierAmount(access.Begin(), writer, m.gate, MultiplierAmount(text));
    });
  }
}

}  // namespace ravelin
