// The names of the game's maps, by (map group, map number), and the text of
// a place as the user sees it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ravelin {

struct MapNameRow {
  int32_t group;
  int32_t number;
  std::wstring_view name;
};

// 88 rows; no pair occurs twice, and "海滩" stands under two pairs.
std::span<const MapNameRow> MapNameTable();

// The name of the map, or nothing for a pair outside the table.
std::optional<std::wstring_view> MapName(int32_t group, int32_t number);

// The map's name, one blank, x, ",", y in signed decimal: "无名村 120,87".
std::wstring LocationText(std::wstring_view mapName, int32_t x, int32_t y);

}  // namespace ravelin
