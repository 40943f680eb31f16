#include "teleport/teleport.h"

#include <limits>
#include <string>

#include "gamelink/map_names.h"
#include "gamelink/status_board.h"
#include "ui/convert.h"

namespace ravelin {
namespace {

constexpr std::wstring_view kPlaceList = L"列表框1";
constexpr std::wstring_view kCurrentPlace = L"标签28";

void Tell(Prompt& prompt, std::wstring_view text) {
  prompt.Show(kInfoCaption, text, PromptButtons::kOk);
}

// Whole decimal number; the lower bound keeps the stored value (shown - 7)
// inside 32 bits.
std::optional<int32_t> ParseWholeNumber(std::wstring_view text) {
  const bool negative = !text.empty() && text.front() == L'-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + (c - L'0');
    if (value > int64_t{1} << 32) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max() ||
      value < int64_t{std::numeric_limits<int32_t>::min()} + kCoordinateBias) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

// A map is its group and number: a name may stand for two ("海滩").
struct MapPair {
  int32_t group;
  int32_t number;
  bool operator==(const MapPair&) const = default;
};

std::optional<MapPair> ReadMapPair(const GameSession& game) {
  const std::optional<int32_t> group = game.TryReadInt32(kStatusAddressTexts[kStatusMapGroup]);
  const std::optional<int32_t> number = game.TryReadInt32(kStatusAddressTexts[kStatusMapNumber]);
  if (!group || !number) return std::nullopt;
  return MapPair{*group, *number};
}

// Kept with a list item: only pairs of the map table (small positive
// numbers) are kept, so 0 is "none".
int32_t PackMapPair(MapPair pair) {
  return (pair.group << 16) | pair.number;
}
std::optional<MapPair> UnpackMapPair(int32_t data) {
  if (data == 0) return std::nullopt;
  return MapPair{data >> 16, data & 0xFFFF};
}

// The map of that name when the name stands for one map only.
std::optional<MapPair> OnlyMapNamed(std::wstring_view name) {
  std::optional<MapPair> found;
  for (const MapNameRow& row : MapNameTable()) {
    if (row.name != name) continue;
    if (found) return std::nullopt;
    found = MapPair{row.group, row.number};
  }
  return found;
}

void RecordPosition(Form& form, const GameAccess& access, Prompt& prompt) {
  const std::wstring selected = form.ItemText(kPlaceList, form.Selection(kPlaceList));
  const std::wstring current = form.Text(kCurrentPlace);
  if (selected == current) {
    Tell(prompt, kNotMovedSinceRecordText);
    return;
  }
  const int item = form.AddItem(kPlaceList, current);
  form.SetSelection(kPlaceList, item);
  // The map the label names, unless the character changed maps since the
  // monitor wrote it: then the entry goes by its name alone.
  if (const std::optional<MapPair> here = ReadMapPair(access.Begin())) {
    const std::optional<std::wstring_view> name = MapName(here->group, here->number);
    if (name && *name == SplitLocationText(current).name) {
      form.SetItemData(kPlaceList, item, PackMapPair(*here));
    }
  }
}

void DeletePosition(Form& form) {
  const int selected = form.Selection(kPlaceList);
  if (selected < 0) return;
  form.DeleteItem(kPlaceList, selected);
  form.SetSelection(kPlaceList, -1);
}

void TeleportToEntry(Form& form, const GameAccess& access, Prompt& prompt) {
  const int selected = form.Selection(kPlaceList);
  if (selected < 0) return;
  const std::wstring entryText = form.ItemText(kPlaceList, selected);
  const std::wstring currentText = form.Text(kCurrentPlace);  // read once
  const LocationParts entry = SplitLocationText(entryText);
  const LocationParts current = SplitLocationText(currentText);
  const GameSession game = access.Begin();
  const std::optional<MapPair> here = ReadMapPair(game);

  // The same map is the same group and number. An entry recorded without
  // them (the label named another map than the game was on: it keeps the
  // last known map's name on a map the table does not hold) goes by its
  // name only where that names one map: "海滩" names two, and a place on
  // one must not send the character to its coordinates on the other.
  std::optional<MapPair> entryMap = UnpackMapPair(form.ItemData(kPlaceList, selected));
  if (!entryMap) entryMap = OnlyMapNamed(entry.name);
  if (!entryMap || here != entryMap) return Tell(prompt, kOtherMapText);
  if (entry.coordinates == current.coordinates) return Tell(prompt, kAlreadyThereText);
  if (entry.name.empty()) return Tell(prompt, kNoMapNameText);
  // A place that is no map name and two whole numbers (the blank the label
  // keeps on an unknown map, say) would send the character to a made-up spot.
  const std::optional<Coordinates> target = ParseCoordinates(entry.coordinates);
  if (!target || !ParseCoordinates(current.coordinates)) return Tell(prompt, kNotAPlaceText);

  std::wstring question(kTeleportQuestionHead);
  question.append(entry.name).append(L" ").append(Int32ToText(target->x));
  question.append(L"，").append(Int32ToText(target->y)).append(kTeleportQuestionTail);
  if (prompt.Show(kTeleportCaption, question, PromptButtons::kYesNo) != PromptAnswer::kYes) return;
  // The game ran on while the box was open: still the same game, on the
  // same map as checked?
  if (!game.StillAttached()) return Tell(prompt, kGameChangedSinceAskedText);
  if (ReadMapPair(game) != here) return Tell(prompt, kMapChangedSinceAskedText);
  // x and y lie side by side: one transfer, so the game never sees a new x
  // with an old y.
  PatchBytes position = Int32Bytes(target->x - kCoordinateBias);
  const PatchBytes y = Int32Bytes(target->y - kCoordinateBias);
  position.insert(position.end(), y.begin(), y.end());
  game.WriteBytes(kPositionXAddress, position);
}

}  // namespace

LocationParts SplitLocationText(std::wstring_view text) {
  // Coordinates never hold a space, so the last one separates them even from
  // a map name with a space inside.
  const size_t space = text.rfind(L' ');
  if (space == std::wstring_view::npos) return {text, {}};
  return {text.substr(0, space), text.substr(space + 1)};
}

std::optional<Coordinates> ParseCoordinates(std::wstring_view text) {
  const size_t comma = text.find(L',');
  if (comma == std::wstring_view::npos) return std::nullopt;
  const std::optional<int32_t> x = ParseWholeNumber(text.substr(0, comma));
  const std::optional<int32_t> y = ParseWholeNumber(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return Coordinates{*x, *y};
}

void BindTeleport(Form& form, const GameAccess& access, Prompt& prompt) {
  form.On(L"按钮_记录", FormEvent::kClicked,
          [&form, access, &prompt] { RecordPosition(form, access, prompt); });
  form.On(L"按钮_删除", FormEvent::kClicked, [&form] { DeletePosition(form); });
  form.On(L"按钮_传送", FormEvent::kClicked,
          [&form, access, &prompt] { TeleportToEntry(form, access, prompt); });
}

}  // namespace ravelin
