// The six code patch switches of the "特殊" group: each redirects one
// instruction of the game (the site) into a piece of code in the code area,
// after the user confirms the game's edition.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "cheats/code_writer_port.h"
#include "gamelink/game_access.h"
#include "ui/form.h"
#include "ui/prompt.h"

namespace ravelin {

// The 52 bytes 0x16E000..0x16E033 of the game that hold the pieces.
inline constexpr uint32_t kCodeAreaBegin = 0x16E000;
inline constexpr uint32_t kCodeAreaEnd = 0x16E034;

enum class EditionSet { kSet1 = 1, kSet2 = 2 };

struct PatchWrite {
  std::string_view address;  // AddressText
  uint8_t size;              // 1..10
  std::array<uint8_t, 10> bytes;
};

struct PatchSwitch {
  std::wstring_view box;
  EditionSet set;
  std::wstring_view prompt;
  uint32_t site;
  uint8_t siteSize;  // the bytes the site's steps cover
  std::array<uint8_t, 7> gameBytes;
  uint32_t piece;
  uint8_t pieceSize;     // as laid out in the code area, trailing no-op included
  uint8_t pieceRunSize;  // the bytes that ever run
  std::span<const PatchWrite> on;
  std::span<const PatchWrite> off;
};

std::span<const PatchSwitch> PatchSwitches();

// What the user is told when a switch leaves the game as it was.
inline constexpr std::wstring_view kPatchNotFitText =
    L"此功能不适用于正在运行的LP仿传奇单机版（要修改的代码与所选版本不符），游戏未作任何修改！";
inline constexpr std::wstring_view kPatchBusyText =
    L"游戏正在执行要修改的代码，请稍后再试，游戏未作任何修改！";
inline constexpr std::wstring_view kPatchNoAccessText =
    L"无法暂停游戏以安全地修改代码，游戏未作任何修改！";
inline constexpr std::wstring_view kPatchWriteFailedText = L"写入游戏代码失败，游戏未作任何修改！";
inline constexpr std::wstring_view kCodeTornText =
    L"写入游戏代码失败，且未能还原，请重新启动游戏！";
inline constexpr std::wstring_view kGameChangedText =
    L"确认期间游戏已不是原来那个，游戏未作任何修改！";
inline constexpr std::wstring_view kUnpatchBusyText =
    L"游戏正在执行要还原的代码，请稍后再试，此功能仍然开启！";
inline constexpr std::wstring_view kUnpatchNoAccessText =
    L"无法暂停游戏以安全地还原代码，此功能仍然开启！";
inline constexpr std::wstring_view kUnpatchWriteFailedText = L"还原游戏代码失败，此功能仍然开启！";
// Followed by the text of the other switch's box and kPatchConflictTail.
inline constexpr std::wstring_view kPatchConflictHead = L"此功能与已开启的“";
inline constexpr std::wstring_view kPatchConflictTail =
    L"”共用同一段代码，请先关闭它，游戏未作任何修改！";

// Where the multiplier's amount lies in the experience and money pieces.
inline constexpr uint32_t kAmountOffset = 6;

// Binds the clicked handlers of the six boxes. Everything passed in must
// outlive the form's handlers.
void BindCodePatches(Form& form, const GameAccess& access, Prompt& prompt, CodeWriterPort& writer);

// Writes amount as the multiplier of gate's piece (piece + 6) with the
// game's threads held, only while gate's switch is in force with its own
// piece. False when nothing was written.
bool WriteMultiplierAmount(const GameSession& game, CodeWriterPort& writer, std::wstring_view gate,
                           int32_t amount);

enum class SwitchOutcome { kOn, kOff, kRefused };

// Switching by key, where a modal box would take the game's focus: no
// question and no message. Of the two boxes of one cheat (one per edition
// set), the switch whose site holds our jump is switched off; failing that,
// the one whose site holds the game's own bytes is switched on, the site
// check standing in for the edition question. When neither or both fit,
// nothing is written. The box acted on shows the result; the other is never
// touched.
SwitchOutcome SwitchPatchByKey(std::wstring_view box1, std::wstring_view box2, Form& form,
                               const GameAccess& access, CodeWriterPort& writer);

}  // namespace ravelin
