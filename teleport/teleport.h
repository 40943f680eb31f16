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

// What the player is told, in boxes of caption kInfoCaption.
inline constexpr std::wstring_view kNotMovedSinceRecordText =
    L"丫的！你杵在这干嘛，难道你就不会动一动。WO,记你妹夫啊";
inline constexpr std::wstring_view kOtherMapText =
    L"對不起，您所要傳送的地點無法到達。本功能不支持跨地圖傳送！！！！！！";
inline constexpr std::wstring_view kAlreadyThereText =
    L"丫的，你压根就没动，传你妹啊!!!还是先去转转吧！別逼我罷工！！！！";
inline constexpr std::wstring_view kNoMapNameText = L"恭喜，你踩到了一颗地雷！！！！！";
inline constexpr std::wstring_view kNotAPlaceText =
    L"这坐标缺胳膊少腿的，让我往哪传啊？先去记个正经坐标吧！";
inline constexpr std::wstring_view kGameChangedSinceAskedText =
    L"趁你犹豫的功夫，游戏已经换了一个，这次不传了！";
inline constexpr std::wstring_view kMapChangedSinceAskedText =
    L"趁你犹豫的功夫，你已经换了地图，这次不传了！";
// The question before a move: kTeleportQuestionHead, the place, then
// kTeleportQuestionTail.
inline constexpr std::wstring_view kTeleportCaption = L"開始傳送：";
inline constexpr std::wstring_view kTeleportQuestionHead =
    L"各位旅客请注意，本次航班即将到达目的地：";
inline constexpr std::wstring_view kTeleportQuestionTail =
    L" 欢迎下次乘坐，谢谢！祝您旅途愉快，再见！！！您确定要传送吗？";

// Binds RecordPosition to 按钮_记录, DeletePosition to 按钮_删除 and
// TeleportToEntry to 按钮_传送. The port and the game id behind access, and
// prompt, must outlive them.
void BindTeleport(Form& form, const GameAccess& access, Prompt& prompt);

}  // namespace ravelin
