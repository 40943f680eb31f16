#include "editor/character_editor.h"

#include <memory>

#include "editor/memory_map.h"
#include "editor/read_back_fill.h"
#include "ui/convert.h"

namespace ravelin {
namespace {

// Every field is its own open-read-close; a failure of one stops no other.
void ReadCharacter(Form& form, const GameAccess& access, ReadBackFill& fill) {
  const GameSession game = access.Begin();
  for (const CharacterField& field : kCharacterFields) {
    fill.Show(form, field.box, game.TryReadInt32(field.address));
  }
}

void WriteCharacterField(Form& form, const GameAccess& access, const ReadBackFill& fill,
                         const CharacterField& field) {
  if (fill.WriteBackSuppressed()) return;
  // A box on its way to a new number (emptied, or "-" before "-5") has no
  // number in front yet and writes nothing: the 0 it converts to would kill at HP.
  const std::wstring text = form.Text(field.box);
  if (!StartsWithNumber(text)) return;
  access.Begin().WriteInt32(field.address, TextToInt32(text));
}

}  // namespace

void BindCharacterEditor(Form& form, const GameAccess& access) {
  auto fill = std::make_shared<ReadBackFill>();
  form.On(L"按钮_读取数据", FormEvent::kClicked,
          [&form, access, fill] { ReadCharacter(form, access, *fill); });
  for (const CharacterField& field : kCharacterFields) {
    form.On(field.box, FormEvent::kContentChanged,
            [&form, access, fill, &field] { WriteCharacterField(form, access, *fill, field); });
  }
}

}  // namespace ravelin
