// The teleport: record the current place (标签28) into 列表框1, delete a
// recorded place, and move the character back to one on the same map.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "gamelink/game_access.h"
#include "ui/form.h"
#include "ui/prompt.h"

namespace ravelin {

// A LocationText split at the space before the coordinates: 无名村 125,87
// gives 无名村 and 125,87. Without a space the coordinates are empty.
struct LocationParts {
  std::wstring_view name;
  std::wstring_view coordinates;
};
LocationParts SplitLocationText(std::wstring_view text);

struct Coordinates {
  int32_t x;
  int32_t y;
};
// "x,y" with each side a whole decimal number (an optional minus and digits
// only, any count of them); nothing for anything else.
std::optional<Coordinates> ParseCoordinates(std::wstring_view text);

// Binds RecordPosition to 按钮_记录, DeletePosition to 按钮_删除 and
// TeleportToEntry to 按钮_传送. The port and the game id behind access, and
// prompt, must outlive them.
void BindTeleport(Form& form, const GameAccess& access, Prompt& prompt);

}  // namespace ravelin
