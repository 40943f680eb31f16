// What the stand-in game and its drivers (the end-to-end tests, the run
// script) agree on: the window, the test messages, the patch sites of each
// edition set and where its simulation keeps its own data.
#pragma once

#include <cstdint>

namespace ravelin::standin {

constexpr wchar_t kWindowClass[] = L"ThunderRT6FormDC";  // what the trainer looks for
constexpr wchar_t kExeName[] = L"standin.exe";

// Test messages, sent with SendMessage to the stand-in's window; each returns
// at once with the result given. They start at WM_APP (0x8000) + 0x100.
enum Message : unsigned {
  // wParam N: the experience store runs at the site with experience + N in
  // edx. Returns the experience afterwards.
  kGainExperience = 0x8100,
  // wParam N: the money store runs at the site with money + N in ebx.
  // Returns the money afterwards.
  kGainMoney,
  // Every monster of the table goes through the compare at the kill-all site;
  // an entry found at 0 is a kill and the monster comes back at full health.
  // Returns the kills of this check.
  kCheckMonsters,
  // wParam: the new current HP. Returns 0.
  kSetHp,
  // wParam 1 pauses the clock, 0 lets it run. Returns 0.
  kSetPaused,
  // One simulation step, as the clock runs it. Returns 0.
  kStep,
  // wParam: monster index, lParam: its entry. Returns 0, or -1 for a bad index.
  kSetMonster,
  // Returns the monsters killed since the start.
  kKillCount,
  // Returns the edition set (1 or 2).
  kEditionSet,
  // Returns 1 when the sites run the game's code (the i686 build), 0 when a
  // 64-bit build stores in C++ instead.
  kRunsSiteCode,
  // wParam 1: a thread of the game's own runs the simulation step after step
  // with no pause, so the sites run flat out without any message traffic
  // (pause the clock first). wParam 0 stops and joins it and returns the
  // steps it ran.
  kSetBusy,
  // Returns the interpreted runs (64-bit build) that ended early because
  // their code was rewritten in the middle of them, which the trainer's
  // instruction-pointer check prevents in a native game.
  kCutRuns,
};

struct EditionSites {
  uint32_t killAll;     // 39 54 88 BC 8D 4D 80, continues at site + 7
  uint32_t experience;  // 89 15 B4 22 57 00, continues at site + 6
  uint32_t money;       // 89 1D A8 22 57 00, continues at site + 6
};
constexpr EditionSites kSet1Sites{0x51D241, 0x51D31B, 0x53BEEE};
constexpr EditionSites kSet2Sites{0x51D231, 0x51D30B, 0x53BEDE};
constexpr const EditionSites& SitesOf(int set) {
  return set == 2 ? kSet2Sites : kSet1Sites;
}

constexpr uint8_t kKillAllOwnBytes[7] = {0x39, 0x54, 0x88, 0xBC, 0x8D, 0x4D, 0x80};
constexpr uint8_t kExperienceOwnBytes[6] = {0x89, 0x15, 0xB4, 0x22, 0x57, 0x00};
constexpr uint8_t kMoneyOwnBytes[6] = {0x89, 0x1D, 0xA8, 0x22, 0x57, 0x00};

// The game data the trainer knows, at the game's addresses.
constexpr uint32_t kHp = 0x572258;
constexpr uint32_t kHpMax = 0x57225C;
constexpr uint32_t kMp = 0x572260;
constexpr uint32_t kMpMax = 0x572264;
constexpr uint32_t kAttackMin = 0x572268;
constexpr uint32_t kAttackMax = 0x57226C;
constexpr uint32_t kMagicMin = 0x572270;
constexpr uint32_t kMagicMax = 0x572274;
constexpr uint32_t kDefenceMin = 0x572278;
constexpr uint32_t kDefenceMax = 0x57227C;
constexpr uint32_t kMagicDefenceMin = 0x572280;
constexpr uint32_t kMagicDefenceMax = 0x572284;
constexpr uint32_t kDodgePreset = 0x572288;
constexpr uint32_t kAccuracyPreset = 0x57228C;
constexpr uint32_t kLoad = 0x5722A4;
constexpr uint32_t kMoney = 0x5722A8;
constexpr uint32_t kExperience = 0x5722B4;
constexpr uint32_t kLevel = 0x5722B8;
constexpr uint32_t kAttributePoints = 0x5722BC;
constexpr uint32_t kSkillPoints = 0x5722C0;
constexpr uint32_t kMapGroup = 0x572150;
constexpr uint32_t kMapNumber = 0x572154;
constexpr uint32_t kStoredX = 0x5721FC;  // shown x - 7
constexpr uint32_t kStoredY = 0x572200;  // shown y - 7
constexpr int32_t kCoordinateBias = 7;
constexpr uint32_t kWarriorSkill = 0x572120;      // byte
constexpr uint32_t kInvisibility = 0x57A12C;      // 16 bits
constexpr uint32_t kWarriorSkillCut = 0x57A12D;   // byte
constexpr uint32_t kWarriorSkillFire = 0x57A12E;  // byte
constexpr uint32_t kInventory = 0x572D5C;
constexpr uint32_t kSlotStride = 0x84;
constexpr int kSlotCount = 36;
constexpr uint32_t kCodeArea = 0x16E000;
constexpr uint32_t kCodeAreaSize = 52;

// The stand-in's own monster table: the kill-all compare reads entry i at
// eax + ecx * 4 - 0x44 with eax = table + 0x44 and ecx = i. An entry is the
// monster's health; 0 means dead.
constexpr uint32_t kMonsterTable = 0x574100;
constexpr int kMonsterCount = 8;

}  // namespace ravelin::standin
