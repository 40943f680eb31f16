#include "editor/inventory_editor.h"

#include <memory>

#include "editor/memory_map.h"
#include "editor/read_back_fill.h"
#include "ui/convert.h"

namespace ravelin {
namespace {

constexpr std::wstring_view kSlotList = L"组合框_道具栏";
constexpr std::wstring_view kSkillList = L"组合框_附加技能";

struct TraitButton {
  std::wstring_view name;
  int32_t code;
};
constexpr TraitButton kTraitButtons[] = {{L"单选框_快攻", 1}, {L"单选框_急攻", 2}};

// The selected slot's field, or nothing when no slot is selected: then every
// operation does nothing at all.
std::optional<std::string> SelectedSlotField(const Form& form, uint32_t offset) {
  return SlotFieldAddress(form.Selection(kSlotList), offset);
}

void LoadSlot(Form& form, const GameAccess& access, ReadBackFill& fill) {
  if (!IsSlotIndex(form.Selection(kSlotList))) return;
  const GameSession game = access.Begin();
  for (const SlotField& field : kSlotFields) {
    // Each fill writes back through the slot list, so into the slot just picked.
    if (auto address = SelectedSlotField(form, field.offset)) {
      fill.Show(form, field.box, game.TryReadInt32(*address));
    }
  }
  // Selecting from code raises no selection change, so the skill is not
  // written back. The trait is never read; its buttons stay as they are.
  if (auto address = SelectedSlotField(form, kSkillOffset)) {
    const std::optional<int32_t> skill = game.TryReadInt32(*address);
    if (skill && *skill >= 0 && *skill < kSkillCount) form.SetSelection(kSkillList, *skill);
  }
}

void WriteSlotField(Form& form, const GameAccess& access, const ReadBackFill& fill,
                    const SlotField& field) {
  if (fill.WriteBackSuppressed()) return;
  // A box on its way to a new number (emptied, or "-" before "-5") has no
  // number in front yet and writes nothing.
  const std::wstring text = form.Text(field.box);
  if (!StartsWithNumber(text)) return;
  if (auto address = SelectedSlotField(form, field.offset)) {
    access.Begin().WriteInt32(*address, TextToInt32(text));
  }
}

void WriteSlotSkill(Form& form, const GameAccess& access) {
  auto address = SelectedSlotField(form, kSkillOffset);
  const int skill = form.Selection(kSkillList);
  if (!address || skill < 0 || skill >= kSkillCount) return;
  access.Begin().WriteInt32(*address, skill);
}

void WriteSlotTrait(Form& form, const GameAccess& access, int32_t code) {
  if (auto address = SelectedSlotField(form, kTraitOffset)) {
    access.Begin().WriteInt32(*address, code);
  }
}

}  // namespace

void BindInventoryEditor(Form& form, const GameAccess& access) {
  auto fill = std::make_shared<ReadBackFill>();
  form.On(kSlotList, FormEvent::kSelectionChanged,
          [&form, access, fill] { LoadSlot(form, access, *fill); });
  for (const SlotField& field : kSlotFields) {
    form.On(field.box, FormEvent::kContentChanged,
            [&form, access, fill, &field] { WriteSlotField(form, access, *fill, field); });
  }
  form.On(kSkillList, FormEvent::kSelectionChanged,
          [&form, access] { WriteSlotSkill(form, access); });
  for (const TraitButton& button : kTraitButtons) {
    form.On(button.name, FormEvent::kClicked,
            [&form, access, code = button.code] { WriteSlotTrait(form, access, code); });
  }
}

}  // namespace ravelin
