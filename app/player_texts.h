// Every text the program shows a player in a message box, the status line, a
// tooltip or the title, in one table: the players' guide must quote each one
// word for word (PlayersGuideTest), and every Chinese literal of the program
// must be in a table (this one, the control table or the map table).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ravelin {

// Inside a text, stands for a part the program fills in (a name, a place, a
// key, the version).
inline constexpr std::wstring_view kFilledIn = L"…";

struct PlayerText {
  std::string_view where;  // "box", "box caption", "status", "tooltip", "title"
  std::wstring text;       // as shown; lines end in "\r\n"
};

std::vector<PlayerText> PlayerTexts();

}  // namespace ravelin
