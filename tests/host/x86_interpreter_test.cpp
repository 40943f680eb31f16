// The stand-in's interpreter runs the game's own site code and the trainer's
// patch pieces exactly as a 32-bit CPU would.
#include "standin/x86_interpreter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "standin/site_code.h"

namespace ravelin::standin {
namespace {

constexpr uint32_t kBase = 0x100000;
constexpr uint32_t kStackTop = 0x57F000;

class GuestTest : public ::testing::TestWithParam<int> {
 protected:
  GuestTest() : bytes_(0x480000) {
    memory_.read = [this](uint32_t a, void* out, uint32_t n) {
      if (a < kBase || a + n > kBase + bytes_.size()) return false;
      std::memcpy(out, &bytes_[a - kBase], n);
      return true;
    };
    memory_.write = [this](uint32_t a, const void* in, uint32_t n) {
      if (a < kBase || a + n > kBase + bytes_.size()) return false;
      std::memcpy(&bytes_[a - kBase], in, n);
      return true;
    };
    routines_ = MakeSiteRoutines(SitesOf(GetParam()));
    for (const CodeBlock* b : {&routines_.killAll, &routines_.experience, &routines_.money}) {
      Put(b->address, b->bytes);
    }
  }
  void Put(uint32_t address, const std::vector<uint8_t>& b) {
    std::memcpy(&bytes_[address - kBase], b.data(), b.size());
  }
  void Put32(uint32_t address, uint32_t v) {
    Put(address, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                  static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)});
  }
  int32_t Get32(uint32_t address) {
    int32_t v;
    std::memcpy(&v, &bytes_[address - kBase], 4);
    return v;
  }
  RunResult Call(const CodeBlock& block, uint32_t argument) {
    cpu_ = Cpu{};
    return CallGuest(cpu_, memory_, block.entry, argument, kStackTop);
  }
  // A jump from `from` to `to`, as the patches encode it.
  static std::vector<uint8_t> Jump(uint32_t from, uint32_t to) {
    const uint32_t d = to - (from + 5);
    return {0xE9, static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8),
            static_cast<uint8_t>(d >> 16), static_cast<uint8_t>(d >> 24)};
  }

  std::vector<uint8_t> bytes_;
  GuestMemory memory_;
  SiteRoutines routines_;
  Cpu cpu_;
};

TEST_P(GuestTest, UnpatchedSitesStoreAndCompareAsTheGameDoes) {
  EXPECT_EQ(Call(routines_.experience, 1234), RunResult::kReturned);
  EXPECT_EQ(Get32(0x5722B4), 1234);
  EXPECT_EQ(Call(routines_.money, 99), RunResult::kReturned);
  EXPECT_EQ(Get32(0x5722A8), 99);
  Put32(kMonsterTable + 4 * 2, 50);
  EXPECT_EQ(Call(routines_.killAll, 2), RunResult::kReturned);
  EXPECT_EQ(cpu_.reg[0], 0u);  // entry 50 is not 0: no kill
  EXPECT_EQ(Get32(kMonsterTable + 8), 50);
}

TEST_P(GuestTest, PatchedSitesRunThePieces) {
  const EditionSites& s = SitesOf(GetParam());
  const uint32_t exp = GetParam() == 1 ? 0x16E015 : 0x16E014;
  // Experience piece: add imm32 to the experience, jump back past the store.
  Put(exp, {0x81, 0x05, 0xB4, 0x22, 0x57, 0x00, 0x64, 0x00, 0x00, 0x00});
  Put(exp + 10, Jump(exp + 10, s.experience + 6));
  Put(s.experience, Jump(s.experience, exp));
  Put(s.experience + 5, {0x90});
  Put32(0x5722B4, 1000);
  EXPECT_EQ(Call(routines_.experience, 5000), RunResult::kReturned);
  EXPECT_EQ(Get32(0x5722B4), 1100);

  // Kill-all piece: zero the entry, run the displaced compare and lea, jump back.
  Put(0x16E000, {0xC7, 0x44, 0x88, 0xBC, 0, 0, 0, 0, 0x39, 0x54, 0x88, 0xBC, 0x8D, 0x4D, 0x80});
  Put(0x16E00F, Jump(0x16E00F, s.killAll + 7));
  Put(s.killAll, Jump(s.killAll, 0x16E000));
  Put(s.killAll + 5, {0x90, 0x90});
  Put32(kMonsterTable + 4 * 3, 70);
  EXPECT_EQ(Call(routines_.killAll, 3), RunResult::kReturned);
  EXPECT_EQ(cpu_.reg[0], 1u);
  EXPECT_EQ(Get32(kMonsterTable + 12), 0);
}

TEST_P(GuestTest, WrongBytesFaultLikeACrash) {
  const EditionSites& s = SitesOf(GetParam());
  Put(s.money, Jump(s.money, 0x16E024));  // into an empty code area: 00 00 is no instruction here
  EXPECT_EQ(Call(routines_.money, 1), RunResult::kBadInstruction);
  Put(s.money, Jump(s.money, 0x10));  // outside the guest's memory
  EXPECT_EQ(Call(routines_.money, 1), RunResult::kBadAccess);
  Put(s.money, Jump(s.money, s.money));  // a jump to itself never returns
  EXPECT_EQ(Call(routines_.money, 1), RunResult::kTooLong);
}

INSTANTIATE_TEST_SUITE_P(EditionSets, GuestTest, ::testing::Values(1, 2));

}  // namespace
}  // namespace ravelin::standin
