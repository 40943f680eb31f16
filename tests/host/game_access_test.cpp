/*
 * Checks how game memory is read and written: first the free functions that do one open, transfer
 * and close by process id, then GameSession, which ties such calls to the game attached at
 * Begin(). A session takes addresses as hex text, the free functions take them as numbers. A fake
 * port keeps the transfer log and the process memory, so the tests see both what was attempted and
 * what changed. A session has to begin after the attach it is meant for.
 */
#include "gamelink/game_access.h"

#include <gtest/gtest.h>

#include "tests/support/fake_process_port.h"

namespace ravelin {
namespace {

using testing::FakeProcessPort;
using testing::Transfer;

// Reading stops at the first non-hex character, so 5722g8 gives 0x5722, and a leading space gives
// 0. A lower-case 0x prefix is skipped, while 0X stops at the X; leading zeros may make the text
// longer than eight digits.
TEST(ParseAddressTextTest, ReadsHexLikeStrToIntEx) {
  const struct {
    std::string_view text;
    uint32_t expected;
  } cases[] = {
      {"00572258", 0x572258},
      {"572258", 0x572258},
      {"0x572258", 0x572258},
      {"005722b8", 0x5722B8},
      {"0016e00C", 0x16E00C},
      {"", 0},
      {" 572258", 0},
      {"0X572258", 0},
      {"000572258", 0x572258},
      {"5722g8", 0x5722},
      {"0x", 0},
      {"FFFFFFFF", 0xFFFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseAddressText(c.text), c.expected) << c.text;
}

class GameAccessTest : public ::testing::Test {
 protected:
  static constexpr int32_t kGame = 77;
  void SetUp() override { port.AddProcess(kGame); }
  FakeProcessPort port;
};

TEST_F(GameAccessTest, EveryCallIsOneOpenOneTransferOneClose) {
  port.PokeInt32(kGame, 0x572258, -1);
  // The last two arguments are the fallback and whether to use it; without it a failed read gives
  // -1, the same as the value stored here.
  EXPECT_EQ(ReadGameInt32(port, kGame, 0x572258, 0, false), -1);
  EXPECT_TRUE(WriteGameInt32(port, kGame, 0x572258, 1500));
  const auto log = port.Transfers();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0].kind, Transfer::kOpen);
  EXPECT_EQ(log[1].kind, Transfer::kRead);
  EXPECT_EQ(log[2].kind, Transfer::kClose);
  EXPECT_EQ(log[4].kind, Transfer::kWrite);
  EXPECT_EQ(log[4].bytes, (std::vector<uint8_t>{0xDC, 0x05, 0, 0}));
  EXPECT_EQ(port.OpenCount(), 0u);
  EXPECT_EQ(port.PeekInt32(kGame, 0x572258), 1500);
}

TEST_F(GameAccessTest, FailedReadGivesMinusOneOrFallbackAndStillCloses) {
  EXPECT_EQ(ReadGameInt32(port, 999, 0x572258, 0, false), -1);
  EXPECT_EQ(ReadGameInt32(port, 999, 0x572258, 42, true), 42);
  EXPECT_EQ(ReadGameInt32(port, kGame, 0x10, 0, false), -1);  // unmapped
  const auto log = port.Transfers();
  // Three calls with three entries each: the log is as long for a failed open as for a failed
  // read.
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[2].kind, Transfer::kClose);  // closed after a failed open too
}

TEST_F(GameAccessTest, NarrowWritesTouchOnlyTheirBytes) {
  port.Poke(kGame, 0x57A12C, {0xAA, 0xBB, 0xCC});
  EXPECT_TRUE(WriteGameByte(port, kGame, 0x57A12C, 0x101));
  EXPECT_EQ(port.Peek(kGame, 0x57A12C, 3), (std::vector<uint8_t>{0x01, 0xBB, 0xCC}));
  EXPECT_TRUE(WriteGameInt16(port, kGame, 0x57A12C, 1));
  EXPECT_EQ(port.Peek(kGame, 0x57A12C, 3), (std::vector<uint8_t>{0x01, 0x00, 0xCC}));
  // The last argument is the number of bytes to write, with 0 for the whole list.
  EXPECT_TRUE(WriteGameBytes(port, kGame, 0x16E000, {1, 2, 3, 4}, 0));
  EXPECT_TRUE(WriteGameBytes(port, kGame, 0x16E000, {9, 9, 9, 9}, 2));
  EXPECT_EQ(port.Peek(kGame, 0x16E000, 4), (std::vector<uint8_t>{9, 9, 3, 4}));
  EXPECT_EQ(port.Writes()[2].bytes.size(), 4u);
}

TEST_F(GameAccessTest, WritesNeverReachTheOwnProcess) {
  for (int32_t pid : {kSelfPid, 0, FakeProcessPort::kOwnPid}) {
    EXPECT_FALSE(WriteGameInt32(port, pid, 0x572258, 1));
    EXPECT_FALSE(WriteGameBytes(port, pid, 0x16E000, {0x90}, 0));
  }
  // The writes are refused before any open, so nothing at all is logged.
  EXPECT_TRUE(port.Transfers().empty());
  // Reads of the own process go through the pseudo-handle, as the monitor may choose.
  ReadGameInt32(port, kSelfPid, 0x572258, 0, false);
  EXPECT_EQ(port.Transfers().front().pid, -1);
}

// A session reaches the game attached when it began, and only while it stays
// attached: not after the monitor attached again, not a new process that
// was given the game's id, and never the trainer itself.
TEST_F(GameAccessTest, ASessionReachesOnlyTheGameAttachedWhenItBegan) {
  GameAttachment attached;
  testing::AttachTo(attached, port, kGame);
  GameAccess access(port, attached);
  const GameSession game = access.Begin();
  EXPECT_TRUE(game.WriteInt32("005722b8", 1000));
  EXPECT_EQ(game.ReadInt32("5722B8"), 1000);

  testing::AttachTo(attached, port, kGame);  // attached anew since the session began
  // The process id is the same, yet the session is over: it belongs to one attachment, not to an
  // id.
  EXPECT_FALSE(game.StillAttached());
  EXPECT_FALSE(game.WriteInt32("005722b8", 5));
  EXPECT_EQ(access.Begin().ReadInt32("5722B8"), 1000);

  const GameSession fresh = access.Begin();
  port.ReuseProcessId(kGame);
  port.ClearTransfers();
  EXPECT_TRUE(fresh.StillAttached());  // the monitor has not looked yet
  // The attachment still matches, so the refusal has to come from checking the process itself at
  // the time of the write.
  EXPECT_FALSE(fresh.WriteInt32("005722b8", 5));
  EXPECT_EQ(fresh.TryReadInt32("005722b8"), std::nullopt);
  EXPECT_EQ(port.PeekInt32(kGame, 0x5722B8), 0);
  EXPECT_TRUE(port.Writes().empty());

  for (int32_t none : {-1, 0, FakeProcessPort::kOwnPid}) {
    testing::AttachTo(attached, port, none);
    port.ClearTransfers();
    EXPECT_FALSE(access.Begin().WriteInt32("005722b8", 5));
    EXPECT_EQ(access.Begin().TryReadInt32("005722b8"), std::nullopt);
    EXPECT_TRUE(port.Transfers().empty());
  }
  EXPECT_EQ(port.OpenCount(), 0u);
}

TEST_F(GameAccessTest, TryReadTellsAFailedReadFromAStoredMinusOne) {
  GameAttachment attached;
  testing::AttachTo(attached, port, kGame);
  // The GameAccess is a temporary that is gone after this line, so a session must not refer back
  // to it.
  const GameSession game = GameAccess(port, attached).Begin();
  port.PokeInt32(kGame, 0x572258, -1);
  EXPECT_EQ(game.TryReadInt32("00572258"), -1);
  EXPECT_EQ(game.TryReadInt32("00000010"), std::nullopt);  // unmapped
  EXPECT_EQ(port.OpenCount(), 0u);
}

}  // namespace
}  // namespace ravelin
