// Texts typed or pasted into a box of the character or inventory editor, and
// what reaches the game: nothing for a text with no number in front (a box
// on its way to "-5" holds "-" first, and HP 0 would kill), else the text's
// conversion as it stands.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ravelin::testing {

struct TypedNumberCase {
  std::wstring_view text;
  std::optional<int32_t> written;
};

inline constexpr TypedNumberCase kTypedNumberCases[] = {
    {L"", std::nullopt},
    {L"-", std::nullopt},
    {L"+", std::nullopt},
    {L" ", std::nullopt},
    {L".", std::nullopt},
    {L"-.", std::nullopt},
    {L"abc", std::nullopt},
    {L"e", std::nullopt},
    {L"－", std::nullopt},  // a full-width minus
    {L"-5", -5},
    {L"12abc", 12},
    {L"1e30", 0},
    {L"abc1", std::nullopt},  // a digit, but no number in front
    {L"x5", std::nullopt},
    {L"abc12", std::nullopt},
    {L"2.9", 2},
    {L"-2.9", -2},
    {L".5", 0},
    {L" 7", 7},
    {L"4294967295", -1},
    {L"1e3", 1000},
    {L"－１２", -12},  // full-width digits count
};

}  // namespace ravelin::testing
