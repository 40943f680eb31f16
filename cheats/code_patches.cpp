#include "cheats/code_patches.h"

#include <optional>
#include <string>
#include <vector>

#include "cheats/code_write.h"

namespace ravelin {
namespace {

constexpr std::wstring_view kPrompt1 =
    L"请确认LP仿传奇单机版是否为麒麟传说:3.0.52.0或天王封魔5.0.00，如果不是，请选择否！！";
constexpr std::wstring_view kPrompt2 =
    L"请确认LP仿传奇单机版是否为麒麟传说：3.0.52.0或天王封魔5.0."
    L"00或其他相同版本，如果不是，请选择否！！";
constexpr std::wstring_view kPrompt3 =
    L"请确认LP仿传奇单机版是否为麒麟传说:6.0.01或相同版本，如果不是，请选择否！！";
constexpr std::wstring_view kPrompt4 =
    L"请确认LP仿传奇单机版是否为麒麟传说：6.0.01或相同版本，如果不是，请选择否！！";

// The game's own bytes: "cmp [eax+ecx*4-44h], edx; lea ecx, [ebp-80h]" at
// the kill-all sites, "mov [5722B4h], edx" and "mov [5722A8h], ebx" at the
// experience and money sites.
constexpr std::array<uint8_t, 7> kKillSiteBytes = {0x39, 0x54, 0x88, 0xBC, 0x8D, 0x4D, 0x80};
constexpr std::array<uint8_t, 7> kExperienceSiteBytes = {0x89, 0x15, 0xB4, 0x22, 0x57, 0x00};
constexpr std::array<uint8_t, 7> kMoneySiteBytes = {0x89, 0x1D, 0xA8, 0x22, 0x57, 0x00};

constexpr PatchWrite kKill1On[] = {
    {"0051D241", 5, {0xE9, 0xBA, 0x0D, 0xC5, 0xFF}},  // jmp 16E000
    {"0051D246", 1, {0x90}},
    {"0051D247", 1, {0x90}},
    {"0016E000", 8, {0xC7, 0x44, 0x88, 0xBC, 0x00, 0x00, 0x00, 0x00}},
    {"0016E008", 4, {0x39, 0x54, 0x88, 0xBC}},
    {"0016E00C", 3, {0x8D, 0x4D, 0x80}},
    {"0016E00F", 5, {0xE9, 0x34, 0xF2, 0x3A, 0x00}},  // jmp 51D248
    {"0016E014", 1, {0x90}},
};
constexpr PatchWrite kKill1Off[] = {
    {"0051D241", 4, {0x39, 0x54, 0x88, 0xBC}},
    {"0051D245", 3, {0x8D, 0x4D, 0x80}},
    {"0016E000", 8, {}},
    {"0016E008", 4, {}},
    {"0016E00C", 3, {}},
    {"0016E00F", 5, {}},
    {"0016E014", 1, {}},
};
constexpr PatchWrite kKill2On[] = {
    {"0051D231", 5, {0xE9, 0xCA, 0x0D, 0xC5, 0xFF}},  // jmp 16E000
    {"0051D236", 1, {0x90}},
    {"0051D237", 1, {0x90}},
    {"0016E000", 8, {0xC7, 0x44, 0x88, 0xBC, 0x00, 0x00, 0x00, 0x00}},
    {"0016E008", 4, {0x39, 0x54, 0x88, 0xBC}},
    {"0016E00C", 3, {0x8D, 0x4D, 0x80}},
    {"0016E00F", 5, {0xE9, 0x24, 0xF2, 0x3A, 0x00}},  // jmp 51D238
    {"0016E014", 1, {0x90}},
};
constexpr PatchWrite kKill2Off[] = {
    {"0051D231", 4, {0x39, 0x54, 0x88, 0xBC}},
    {"0051D235", 3, {0x8D, 0x4D, 0x80}},
    {"0016E000", 8, {}},
    {"0016E008", 4, {}},
    {"0016E00C", 3, {}},
    {"0016E00F", 5, {}},
    {"0016E014", 1, {}},
};
constexpr PatchWrite kExperience1On[] = {
    {"0051D31B", 5, {0xE9, 0xF5, 0x0C, 0xC5, 0xFF}},  // jmp 16E015
    {"0051D320", 1, {0x90}},
    {"0016E015", 10, {0x81, 0x05, 0xB4, 0x22, 0x57, 0x00, 0x64, 0x00, 0x00, 0x00}},
    {"0016E01F", 5, {0xE9, 0xFD, 0xF2, 0x3A, 0x00}},  // jmp 51D321
};
constexpr PatchWrite kExperience1Off[] = {
    {"0051D31B", 6, {0x89, 0x15, 0xB4, 0x22, 0x57, 0x00}},
    {"0016E015", 10, {}},
    {"0016E01F", 5, {}},
};
constexpr PatchWrite kExperience2On[] = {
    {"0051D30B", 5, {0xE9, 0x04, 0x0D, 0xC5, 0xFF}},  // jmp 16E014
    {"0051D310", 1, {0x90}},
    {"0016E014", 10, {0x81, 0x05, 0xB4, 0x22, 0x57, 0x00, 0x64, 0x00, 0x00, 0x00}},
    {"0016E01E", 5, {0xE9, 0xEE, 0xF2, 0x3A, 0x00}},  // jmp 51D311
    {"0016E023", 1, {0x90}},
};
constexpr PatchWrite kExperience2Off[] = {
    {"0051D30B", 6, {0x89, 0x15, 0xB4, 0x22, 0x57, 0x00}},
    {"0016E014", 10, {}},
    {"0016E01E", 6, {}},
};
constexpr PatchWrite kMoney1On[] = {
    {"0053BEEE", 5, {0xE9, 0x31, 0x21, 0xC3, 0xFF}},  // jmp 16E024
    {"0053BEF3", 1, {0x90}},
    {"0016E024", 10, {0x81, 0x05, 0xA8, 0x22, 0x57, 0x00, 0x64, 0x00, 0x00, 0x00}},
    {"0016E02E", 5, {0xE9, 0xC1, 0xDE, 0x3C, 0x00}},  // jmp 53BEF4
    {"0016E033", 1, {0x90}},
};
constexpr PatchWrite kMoney1Off[] = {
    {"0053BEEE", 6, {0x89, 0x1D, 0xA8, 0x22, 0x57, 0x00}},
    {"0016E024", 10, {}},
    {"0016E02E", 6, {}},
};
constexpr PatchWrite kMoney2On[] = {
    {"0053BEDE", 5, {0xE9, 0x41, 0x21, 0xC3, 0xFF}},  // jmp 16E024
    {"0053BEE3", 1, {0x90}},
    {"0016E024", 10, {0x81, 0x05, 0xA8, 0x22, 0x57, 0x00, 0x64, 0x00, 0x00, 0x00}},
    {"0016E02E", 5, {0xE9, 0xB1, 0xDE, 0x3C, 0x00}},  // jmp 53BEE4
    {"0016E033", 1, {0x90}},
};
constexpr PatchWrite kMoney2Off[] = {
    {"0053BEDE", 6, {0x89, 0x1D, 0xA8, 0x22, 0x57, 0x00}},
    {"0016E024", 10, {}},
    {"0016E02E", 6, {}},
};

constexpr PatchSwitch kSwitches[] = {
    {L"选择框_全屏清怪", L"全屏清怪1", EditionSet::kSet1, kPrompt1, 0x51D241, 7, kKillSiteBytes,
     0x16E000, 21, 20, kKill1On, kKill1Off},
    {L"选择框_全屏清怪2", L"全屏清怪2", EditionSet::kSet2, kPrompt3, 0x51D231, 7, kKillSiteBytes,
     0x16E000, 21, 20, kKill2On, kKill2Off},
    {L"选择框_经验倍数1", L"经验倍数1", EditionSet::kSet1, kPrompt1, 0x51D31B, 6,
     kExperienceSiteBytes, 0x16E015, 15, 15, kExperience1On, kExperience1Off},
    {L"选择框_经验倍数2", L"经验倍数2", EditionSet::kSet2, kPrompt4, 0x51D30B, 6,
     kExperienceSiteBytes, 0x16E014, 16, 15, kExperience2On, kExperience2Off},
    {L"选择框_金钱倍数1", L"金钱倍数1", EditionSet::kSet1, kPrompt2, 0x53BEEE, 6, kMoneySiteBytes,
     0x16E024, 16, 15, kMoney1On, kMoney1Off},
    {L"选择框_金钱倍数2", L"金钱倍数2", EditionSet::kSet2, kPrompt4, 0x53BEDE, 6, kMoneySiteBytes,
     0x16E024, 16, 15, kMoney2On, kMoney2Off},
};

struct Range {
  uint32_t begin, end;
  bool Overlaps(Range other) const { return begin < other.end && other.begin < end; }
};

Range PieceRange(const PatchSwitch& s) {
  return {s.piece, s.piece + s.pieceSize};
}
Range RunRange(const PatchSwitch& s) {
  return {s.piece, s.piece + s.pieceRunSize};
}

bool InCodeArea(uint32_t address) {
  return address >= kCodeAreaBegin && address < kCodeAreaEnd;
}

// The site as the on-list leaves it: the jump into the piece and its no-ops.
PatchBytes JumpBytes(const PatchSwitch& s) {
  PatchBytes bytes(s.siteSize);
  for (const PatchWrite& step : s.on) {
    const uint32_t address = ParseAddressText(step.address);
    if (InCodeArea(address)) continue;
    for (size_t i = 0; i < step.size; ++i) bytes[address - s.site + i] = step.bytes[i];
  }
  return bytes;
}

PatchBytes GameBytes(const PatchSwitch& s) {
  return PatchBytes(s.gameBytes.begin(), s.gameBytes.begin() + s.siteSize);
}

std::optional<PatchBytes> ReadSite(ProcessPort& port, int32_t pid, const PatchSwitch& s) {
  PatchBytes bytes(s.siteSize);
  if (!ReadGameBytes(port, pid, s.site, bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
}

bool SiteJumps(ProcessPort& port, int32_t pid, const PatchSwitch& s) {
  return ReadSite(port, pid, s) == JumpBytes(s);
}

// The other switches whose pieces share bytes with this one's and whose
// sites jump into them right now.
std::vector<const PatchSwitch*> InForceAround(ProcessPort& port, int32_t pid,
                                              const PatchSwitch& self) {
  std::vector<const PatchSwitch*> inForce;
  for (const PatchSwitch& other : kSwitches) {
    if (&other == &self || !PieceRange(other).Overlaps(PieceRange(self))) continue;
    if (SiteJumps(port, pid, other)) inForce.push_back(&other);
  }
  return inForce;
}

const PatchSwitch* RunningOver(const std::vector<const PatchSwitch*>& inForce,
                               const PatchSwitch& self) {
  for (const PatchSwitch* other : inForce) {
    if (RunRange(*other).Overlaps(RunRange(self))) return other;
  }
  return nullptr;
}

// The steps of a list on one side of the site/piece divide, in the list's
// order. Bytes that run in another switch's piece in force are left out
// (the kill-all lists' last byte is the first of the set-2 experience piece).
void AddSteps(std::span<const PatchWrite> list, bool piece,
              const std::vector<const PatchSwitch*>& inForce, std::vector<CodeWrite>& writes) {
  for (const PatchWrite& step : list) {
    const uint32_t address = ParseAddressText(step.address);
    if (InCodeArea(address) != piece) continue;
    CodeWrite run{address, {}};
    for (uint32_t i = 0; i < step.size; ++i) {
      bool taken = false;
      for (const PatchSwitch* other : inForce) {
        const Range r = RunRange(*other);
        if (address + i >= r.begin && address + i < r.end) taken = true;
      }
      if (taken) {
        if (!run.bytes.empty()) writes.push_back(run);
        run = {address + i + 1, {}};
      } else {
        run.bytes.push_back(step.bytes[i]);
      }
    }
    if (!run.bytes.empty()) writes.push_back(run);
  }
}

std::wstring ConflictText(const PatchSwitch& other) {
  std::wstring text(kPatchConflictHead);
  text += other.caption;
  text += kPatchConflictTail;
  return text;
}

class PatchHandler {
 public:
  PatchHandler(const PatchSwitch& s, Form& form, const GameAccess& game, Prompt& prompt,
               CodeWriterPort& writer)
      : s_(s), form_(form), game_(game), prompt_(prompt), writer_(writer) {}

  void operator()() const {
    if (form_.Checked(s_.box)) {
      SwitchOn();
    } else {
      SwitchOff();
    }
  }

 private:
  void Tell(std::wstring_view text) const { prompt_.Show(kInfoCaption, text, PromptButtons::kOk); }

  void SwitchOn() const {
    if (prompt_.Show(kInfoCaption, s_.prompt, PromptButtons::kYesNo) != PromptAnswer::kYes) {
      form_.SetChecked(s_.box, false);
      return;
    }
    // One id for the whole run: the monitor may change the live one meanwhile.
    ProcessPort& port = game_.Port();
    const int32_t pid = game_.Pid();
    const std::optional<PatchBytes> site =
        IsWritableGamePid(port, pid) ? ReadSite(port, pid, s_) : std::nullopt;
    const bool applied = site == JumpBytes(s_);
    if (!applied && site != GameBytes(s_)) {
      form_.SetChecked(s_.box, false);
      Tell(kPatchNotFitText);
      return;
    }
    const std::vector<const PatchSwitch*> inForce = InForceAround(port, pid, s_);
    if (const PatchSwitch* other = RunningOver(inForce, s_)) {
      form_.SetChecked(s_.box, applied);
      Tell(ConflictText(*other));
      return;
    }
    // The piece is complete before the site jumps into it.
    std::vector<CodeWrite> writes;
    AddSteps(s_.on, true, inForce, writes);
    AddSteps(s_.on, false, inForce, writes);
    const CodeWriteResult result = WriteCodeHeld(port, writer_, pid, writes);
    if (result == CodeWriteResult::kWritten) return;
    // Nothing changed at the site, so the box shows whether it was on before.
    form_.SetChecked(s_.box, applied);
    Tell(result == CodeWriteResult::kBusy       ? kPatchBusyText
         : result == CodeWriteResult::kNoAccess ? kPatchNoAccessText
                                                : kPatchWriteFailedText);
  }

  void SwitchOff() const {
    ProcessPort& port = game_.Port();
    const int32_t pid = game_.Pid();
    if (!IsWritableGamePid(port, pid)) return;
    // The site goes back first, and only from our jump; the piece is cleared
    // only while no other site runs through its bytes.
    const bool applied = SiteJumps(port, pid, s_);
    const std::vector<const PatchSwitch*> inForce = InForceAround(port, pid, s_);
    std::vector<CodeWrite> writes;
    if (applied) AddSteps(s_.off, false, inForce, writes);
    if (!RunningOver(inForce, s_)) AddSteps(s_.off, true, inForce, writes);
    if (writes.empty()) return;
    const CodeWriteResult result = WriteCodeHeld(port, writer_, pid, writes);
    // A piece left behind no site jumps into is harmless; a site left
    // jumping means the switch is still on.
    if (result == CodeWriteResult::kWritten || !applied) return;
    form_.SetChecked(s_.box, true);
    Tell(result == CodeWriteResult::kBusy       ? kUnpatchBusyText
         : result == CodeWriteResult::kNoAccess ? kUnpatchNoAccessText
                                                : kUnpatchWriteFailedText);
  }

  const PatchSwitch& s_;
  Form& form_;
  const GameAccess& game_;
  Prompt& prompt_;
  CodeWriterPort& writer_;
};

}  // namespace

std::span<const PatchSwitch> PatchSwitches() {
  return kSwitches;
}

void BindCodePatches(Form& form, const GameAccess& game, Prompt& prompt, CodeWriterPort& writer) {
  for (const PatchSwitch& s : kSwitches) {
    form.On(s.box, FormEvent::kClicked, PatchHandler(s, form, game, prompt, writer));
  }
}

}  // namespace ravelin
