#include "cheats/code_patches.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cheats/code_write.h"
#include "cheats/multipliers.h"
#include "gamelink/denied_write_notice.h"
#include "ui/control_table.h"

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
    {L"选择框_全屏清怪", EditionSet::kSet1, kPrompt1, 0x51D241, 7, kKillSiteBytes, 0x16E000, 21, 20,
     kKill1On, kKill1Off},
    {L"选择框_全屏清怪2", EditionSet::kSet2, kPrompt3, 0x51D231, 7, kKillSiteBytes, 0x16E000, 21,
     20, kKill2On, kKill2Off},
    {L"选择框_经验倍数1", EditionSet::kSet1, kPrompt1, 0x51D31B, 6, kExperienceSiteBytes, 0x16E015,
     15, 15, kExperience1On, kExperience1Off},
    {L"选择框_经验倍数2", EditionSet::kSet2, kPrompt4, 0x51D30B, 6, kExperienceSiteBytes, 0x16E014,
     16, 15, kExperience2On, kExperience2Off},
    {L"选择框_金钱倍数1", EditionSet::kSet1, kPrompt2, 0x53BEEE, 6, kMoneySiteBytes, 0x16E024, 16,
     15, kMoney1On, kMoney1Off},
    {L"选择框_金钱倍数2", EditionSet::kSet2, kPrompt4, 0x53BEDE, 6, kMoneySiteBytes, 0x16E024, 16,
     15, kMoney2On, kMoney2Off},
};

struct Range {
  uint32_t begin, end;
  bool Overlaps(Range other) const { return begin < other.end && other.begin < end; }
  bool Holds(uint32_t address) const { return address >= begin && address < end; }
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

// The bytes a list writes on one side of the site/piece divide, by address.
using ByteImage = std::map<uint32_t, uint8_t>;

ByteImage ListImage(std::span<const PatchWrite> list, bool piece) {
  ByteImage image;
  for (const PatchWrite& step : list) {
    const uint32_t address = ParseAddressText(step.address);
    if (InCodeArea(address) != piece) continue;
    for (uint32_t i = 0; i < step.size; ++i) image[address + i] = step.bytes[i];
  }
  return image;
}

// Contiguous addresses become one run, written by one transfer.
std::vector<CodeWrite> Runs(const ByteImage& image) {
  std::vector<CodeWrite> runs;
  for (const auto& [address, byte] : image) {
    if (runs.empty() || runs.back().address + runs.back().bytes.size() != address) {
      runs.push_back({address, {}});
    }
    runs.back().bytes.push_back(byte);
  }
  return runs;
}

// The multiplier's amount: bytes 6..9 of the experience and money pieces.
bool HasAmount(const PatchSwitch& s) {
  return s.pieceRunSize == 15;
}
Range AmountRange(const PatchSwitch& s) {
  return HasAmount(s) ? Range{s.piece + kAmountOffset, s.piece + kAmountOffset + 4} : Range{0, 0};
}

// The site as the on-list leaves it: the jump into the piece and its no-ops.
PatchBytes JumpBytes(const PatchSwitch& s) {
  PatchBytes bytes;
  for (const auto& [address, byte] : ListImage(s.on, false)) bytes.push_back(byte);
  return bytes;
}

PatchBytes GameBytes(const PatchSwitch& s) {
  return PatchBytes(s.gameBytes.begin(), s.gameBytes.begin() + s.siteSize);
}

std::optional<PatchBytes> ReadSite(const GameSession& game, const PatchSwitch& s) {
  PatchBytes bytes(s.siteSize);
  if (!game.ReadBytes(s.site, bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
}

bool SiteJumps(const GameSession& game, const PatchSwitch& s) {
  return ReadSite(game, s) == JumpBytes(s);
}

// The code area as the game holds it now.
class CodeArea {
 public:
  explicit CodeArea(const GameSession& game)
      : read_(game.ReadBytes(kCodeAreaBegin, bytes_, kSize)) {}
  bool Read() const { return read_; }
  uint8_t At(uint32_t address) const { return bytes_[address - kCodeAreaBegin]; }

  // Whether the byte at address is this switch's own: the byte its on-list
  // writes there, or any amount behind its own start of the instruction.
  bool Own(const PatchSwitch& s, const ByteImage& own, uint32_t address) const {
    if (AmountRange(s).Holds(address)) {
      for (uint32_t a = s.piece; a < s.piece + kAmountOffset; ++a) {
        if (At(a) != own.at(a)) return false;
      }
      return true;
    }
    return At(address) == own.at(address);
  }
  bool ClearOrOwn(const PatchSwitch& s, const ByteImage& own, uint32_t address) const {
    return At(address) == 0 || Own(s, own, address);
  }

 private:
  static constexpr size_t kSize = kCodeAreaEnd - kCodeAreaBegin;
  uint8_t bytes_[kSize] = {};
  bool read_;
};

// The other switches whose pieces share bytes with this one's and whose
// sites jump into them right now.
std::vector<const PatchSwitch*> InForceAround(const GameSession& game, const PatchSwitch& self) {
  std::vector<const PatchSwitch*> inForce;
  for (const PatchSwitch& other : kSwitches) {
    if (&other == &self || !PieceRange(other).Overlaps(PieceRange(self))) continue;
    if (SiteJumps(game, other)) inForce.push_back(&other);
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

// Bytes that run in another switch's piece in force are never written (the
// kill-all lists' last byte is the first of the set-2 experience piece).
bool TakenByOther(const std::vector<const PatchSwitch*>& inForce, uint32_t address) {
  for (const PatchSwitch* other : inForce) {
    if (RunRange(*other).Holds(address)) return true;
  }
  return false;
}

// The trailing no-op of another switch's piece in force never runs: a piece
// may take it over (the set-2 experience piece begins on kill-all's last byte).
bool IdleByteOfOther(const std::vector<const PatchSwitch*>& inForce, const CodeArea& area,
                     uint32_t address) {
  for (const PatchSwitch* other : inForce) {
    if (!PieceRange(*other).Holds(address) || RunRange(*other).Holds(address)) continue;
    if (area.At(address) == ListImage(other->on, true).at(address)) return true;
  }
  return false;
}

std::wstring ConflictText(const PatchSwitch& other) {
  std::wstring text(kPatchConflictHead);
  // The other switch by the text its box shows.
  if (const ControlRow* box = FindControl(other.box)) text += box->text;
  text += kPatchConflictTail;
  return text;
}

std::wstring_view AmountBox(const PatchSwitch& s) {
  for (const MultiplierBox& m : MultiplierBoxes()) {
    if (m.gate == s.box) return m.box;
  }
  return {};
}

class PatchHandler {
 public:
  PatchHandler(const PatchSwitch& s, Form& form, const GameAccess& access, Prompt& prompt,
               CodeWriterPort& writer)
      : s_(s), form_(form), access_(access), prompt_(prompt), writer_(writer) {}

  // One entry per user action: a click, or anything else that toggles the box.
  void operator()() const {
    // The game as it is now: the question below lets the monitor run on.
    const GameSession game = access_.Begin();
    if (form_.Checked(s_.box)) {
      SwitchOn(game);
    } else {
      SwitchOff(game);
    }
  }

 private:
  void Tell(std::wstring_view text) const { prompt_.Show(kInfoCaption, text, PromptButtons::kOk); }

  // After a failed write the box shows what the game really holds.
  void ShowAsTheGameIs(const GameSession& game) const {
    form_.SetChecked(s_.box, SiteJumps(game, s_));
  }

  void SwitchOn(const GameSession& game) const {
    if (prompt_.Show(kInfoCaption, s_.prompt, PromptButtons::kYesNo) != PromptAnswer::kYes) {
      form_.SetChecked(s_.box, false);
      return;
    }
    if (!game.StillAttached()) {
      form_.SetChecked(s_.box, false);
      Tell(kGameChangedText);
      return;
    }
    const std::optional<PatchBytes> site = ReadSite(game, s_);
    // A game that runs with more rights than Ravelin cannot even be read:
    // that is no other edition, and the player can do something about it.
    if (!site && game.RefusesAccess()) {
      form_.SetChecked(s_.box, false);
      Tell(kDeniedWriteText);
      return;
    }
    const bool applied = site == JumpBytes(s_);
    if (!applied && site != GameBytes(s_)) {
      form_.SetChecked(s_.box, false);
      Tell(kPatchNotFitText);
      return;
    }
    const std::vector<const PatchSwitch*> inForce = InForceAround(game, s_);
    if (const PatchSwitch* other = RunningOver(inForce, s_)) {
      form_.SetChecked(s_.box, applied);
      Tell(ConflictText(*other));
      return;
    }
    // The piece goes in with the amount its box shows. The code area is
    // written only where it holds zeros or this switch's own bytes.
    const ByteImage own = ListImage(s_.on, true);
    ByteImage piece = own;
    if (HasAmount(s_)) {
      const PatchBytes amount = Int32Bytes(MultiplierAmount(form_.Text(AmountBox(s_))));
      for (uint32_t i = 0; i < 4; ++i) piece[s_.piece + kAmountOffset + i] = amount[i];
    }
    const CodeArea area(game);
    std::erase_if(piece, [&](const auto& entry) { return TakenByOther(inForce, entry.first); });
    for (const auto& [address, byte] : piece) {
      if (!area.Read() ||
          !(area.ClearOrOwn(s_, own, address) || IdleByteOfOther(inForce, area, address))) {
        form_.SetChecked(s_.box, applied);
        Tell(kPatchNotFitText);
        return;
      }
    }
    // The piece is complete before the site jumps into it.
    std::vector<CodeWrite> writes = Runs(piece);
    for (CodeWrite& run : Runs(ListImage(s_.on, false))) writes.push_back(std::move(run));
    const CodeWriteResult result = WriteCodeHeld(game, writer_, writes);
    if (result == CodeWriteResult::kWritten) return;
    ShowAsTheGameIs(game);
    Tell(result == CodeWriteResult::kBusy          ? kPatchBusyText
         : result == CodeWriteResult::kNoAccess    ? kPatchNoAccessText
         : result == CodeWriteResult::kGameChanged ? kGameChangedText
         : result == CodeWriteResult::kTorn        ? kCodeTornText
                                                   : kPatchWriteFailedText);
  }

  void SwitchOff(const GameSession& game) const {
    if (!game.HasGame()) return;
    // The site goes back first, and only from our jump; the piece is cleared
    // only while no other site runs through its bytes, and only where it
    // holds this switch's own bytes.
    const bool applied = SiteJumps(game, s_);
    const std::vector<const PatchSwitch*> inForce = InForceAround(game, s_);
    std::vector<CodeWrite> writes;
    if (applied) writes = Runs(ListImage(s_.off, false));
    const CodeArea area(game);
    if (!RunningOver(inForce, s_) && area.Read()) {
      const ByteImage own = ListImage(s_.on, true);
      ByteImage clear = ListImage(s_.off, true);
      std::erase_if(clear, [&](const auto& entry) {
        return TakenByOther(inForce, entry.first) || !area.ClearOrOwn(s_, own, entry.first);
      });
      for (CodeWrite& run : Runs(clear)) writes.push_back(std::move(run));
    }
    if (writes.empty()) return;
    const CodeWriteResult result = WriteCodeHeld(game, writer_, writes);
    if (result == CodeWriteResult::kWritten) return;
    // A piece left behind that no site jumps into is harmless; a site left
    // jumping means the switch is still on.
    ShowAsTheGameIs(game);
    if (!form_.Checked(s_.box)) return;
    Tell(result == CodeWriteResult::kBusy       ? kUnpatchBusyText
         : result == CodeWriteResult::kNoAccess ? kUnpatchNoAccessText
         : result == CodeWriteResult::kTorn     ? kCodeTornText
                                                : kUnpatchWriteFailedText);
  }

  const PatchSwitch& s_;
  Form& form_;
  const GameAccess& access_;
  Prompt& prompt_;
  CodeWriterPort& writer_;
};

// Stands in for the user when a key switches a patch: the edition question
// was answered by the site check already, and nothing else is shown.
class KeyPrompt final : public Prompt {
 protected:
  PromptAnswer Ask(std::wstring_view, std::wstring_view, PromptButtons buttons) override {
    return buttons == PromptButtons::kYesNo ? PromptAnswer::kYes : PromptAnswer::kOk;
  }
};

const PatchSwitch* FindSwitch(std::wstring_view box) {
  for (const PatchSwitch& s : kSwitches) {
    if (s.box == box) return &s;
  }
  return nullptr;
}

}  // namespace

std::span<const PatchSwitch> PatchSwitches() {
  return kSwitches;
}

void BindCodePatches(Form& form, const GameAccess& access, Prompt& prompt, CodeWriterPort& writer) {
  for (const PatchSwitch& s : kSwitches) {
    form.On(s.box, FormEvent::kClicked, PatchHandler(s, form, access, prompt, writer));
  }
}

bool WriteMultiplierAmount(const GameSession& game, CodeWriterPort& writer, std::wstring_view gate,
                           int32_t amount) {
  const PatchSwitch* s = FindSwitch(gate);
  if (!s || !HasAmount(*s) || !game.StillAttached()) return false;
  // Only into a piece in force that is this switch's own, whole.
  if (!SiteJumps(game, *s)) return false;
  const CodeArea area(game);
  if (!area.Read()) return false;
  const ByteImage own = ListImage(s->on, true);
  for (const auto& [address, byte] : own) {
    if (!area.Own(*s, own, address)) return false;
  }
  const CodeWrite write{s->piece + kAmountOffset, Int32Bytes(amount)};
  return WriteCodeHeld(game, writer, {&write, 1}) == CodeWriteResult::kWritten;
}

SwitchOutcome SwitchPatchByKey(std::wstring_view box1, std::wstring_view box2, Form& form,
                               const GameAccess& access, CodeWriterPort& writer) {
  const PatchSwitch* pair[] = {FindSwitch(box1), FindSwitch(box2)};
  const GameSession game = access.Begin();
  // Disabled boxes mean no game is loaded: a click could not reach them.
  if (!pair[0] || !pair[1] || !game.HasGame() ||
      (!form.Enabled(pair[0]->box) && !form.Enabled(pair[1]->box))) {
    return SwitchOutcome::kRefused;
  }
  std::vector<const PatchSwitch*> jumping, fitting;
  for (const PatchSwitch* s : pair) {
    const std::optional<PatchBytes> site = ReadSite(game, *s);
    if (site == JumpBytes(*s)) jumping.push_back(s);
    if (site == GameBytes(*s)) fitting.push_back(s);
  }
  const PatchSwitch* target = nullptr;
  bool on = false;
  if (jumping.size() == 1) {
    target = jumping[0];
  } else if (jumping.empty() && fitting.size() == 1) {
    target = fitting[0];
    on = true;
  }
  if (!target || !form.Enabled(target->box)) return SwitchOutcome::kRefused;
  // As a click: the box shows the new state, then its handler runs (and
  // checks again that the game is still this one).
  form.SetChecked(target->box, on);
  KeyPrompt answered;
  PatchHandler(*target, form, access, answered, writer)();
  if (form.Checked(target->box) != on) return SwitchOutcome::kRefused;
  return on ? SwitchOutcome::kOn : SwitchOutcome::kOff;
}

}  // namespace ravelin
