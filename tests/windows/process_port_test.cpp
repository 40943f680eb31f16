// The Win32 process port against a real second process: this program starts
// itself with "--target", and the child holds known bytes in a global whose
// address is the same in both processes (fixed image base).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "gamelink/game_access.h"
#include "gamelink/win32_process_port.h"
#include "tests/windows/self_child.h"

namespace {

volatile uint8_t gTarget[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00};

uint32_t TargetAddress() {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(gTarget));
}

// The child holds gTarget; the pause lets it reach its wait.
class ChildProcess : public ravelin::testing::SelfChild {
 public:
  ChildProcess() {
    if (Process()) {
      WaitForInputIdle(Process(), 5000);
      Sleep(200);
    }
  }
};

std::vector<uint8_t> ReadBytes(ravelin::ProcessPort& port, int32_t pid, size_t n) {
  std::vector<uint8_t> bytes(n);
  EXPECT_TRUE(ravelin::ReadGameBytes(port, pid, TargetAddress(), bytes.data(), n));
  return bytes;
}

TEST(Win32ProcessPortTest, ReadsAndWritesASecondProcess) {
  ChildProcess child;
  ASSERT_GT(child.Pid(), 0);
  ravelin::Win32ProcessPort port;
  EXPECT_EQ(ravelin::ReadGameInt32(port, child.Pid(), TargetAddress(), 0, false),
            static_cast<int32_t>(0x44332211));

  // One byte written, the next untouched.
  EXPECT_TRUE(ravelin::WriteGameByte(port, child.Pid(), TargetAddress(), 0x1FF));
  EXPECT_EQ(ReadBytes(port, child.Pid(), 2), (std::vector<uint8_t>{0xFF, 0x22}));

  // Count 0 writes exactly the string's length.
  EXPECT_TRUE(ravelin::WriteGameBytes(port, child.Pid(), TargetAddress() + 4, {1, 2, 3}, 0));
  EXPECT_EQ(ReadBytes(port, child.Pid(), 8),
            (std::vector<uint8_t>{0xFF, 0x22, 0x33, 0x44, 1, 2, 3, 0x88}));

  EXPECT_FALSE(port.LastOpenDenied());
  // Nothing was written into this process.
  EXPECT_EQ(gTarget[0], 0x11);
  EXPECT_EQ(gTarget[4], 0x55);
}

// A process is told from a later one with the same id by its creation time.
TEST(Win32ProcessPortTest, CreationTimeTellsProcessesApart) {
  ravelin::Win32ProcessPort port;
  uint64_t times[2] = {};
  for (uint64_t& time : times) {
    ChildProcess child;
    ASSERT_GT(child.Pid(), 0);
    time = ravelin::ReadProcessIdentity(port, child.Pid());
    EXPECT_NE(time, 0u);
    EXPECT_EQ(ravelin::ReadProcessIdentity(port, child.Pid()), time);
  }
  EXPECT_LT(times[0], times[1]);
  EXPECT_EQ(ravelin::ReadProcessIdentity(port, 0x7FFFFFF3), 0u);
  EXPECT_EQ(ravelin::ReadProcessIdentity(port, ravelin::kSelfPid), 0u);
}

// A hold names its process after the process has ended (its id is not
// given again while the hold is open), and moves no bytes.
TEST(Win32ProcessPortTest, AHoldKeepsItsProcessAndMovesNoBytes) {
  ravelin::Win32ProcessPort port;
  ravelin::ProcessToken held = 0;
  uint64_t identity = 0;
  {
    ChildProcess child;
    ASSERT_GT(child.Pid(), 0);
    identity = ravelin::ReadProcessIdentity(port, child.Pid());
    held = port.Hold(child.Pid());
    ASSERT_NE(held, 0u);
    uint8_t byte = 0;
    EXPECT_FALSE(port.Read(held, TargetAddress(), &byte, 1));
    EXPECT_FALSE(port.Write(held, TargetAddress(), &byte, 1));
  }
  EXPECT_EQ(port.CreationTime(held), identity);
  port.Close(held);
  EXPECT_EQ(port.Hold(0x7FFFFFF3), 0u);
  EXPECT_EQ(port.Hold(ravelin::kSelfPid), 0u);
  EXPECT_EQ(gTarget[0], 0x11);
}

TEST(Win32ProcessPortTest, FailedAndOwnProcessAccess) {
  ravelin::Win32ProcessPort port;
  // An id that names no process (ids are multiples of 4 on Windows).
  const int32_t nobody = 0x7FFFFFF3;
  EXPECT_EQ(ravelin::ReadGameInt32(port, nobody, TargetAddress(), 0, false), -1);
  EXPECT_EQ(ravelin::ReadGameInt32(port, nobody, TargetAddress(), 1234, true), 1234);
  EXPECT_FALSE(ravelin::WriteGameInt32(port, nobody, TargetAddress(), 1));
  // A process that is not there is no refusal (that one tells the player).
  const ravelin::ProcessToken none = port.Open(nobody);
  EXPECT_EQ(none, 0u);
  EXPECT_FALSE(port.LastOpenDenied());
  port.Close(none);
  // -1 reads the own process through the pseudo-handle; writes to it are refused.
  EXPECT_EQ(ravelin::ReadGameInt32(port, ravelin::kSelfPid, TargetAddress(), 0, false),
            static_cast<int32_t>(0x44332211));
  EXPECT_FALSE(ravelin::WriteGameInt32(port, ravelin::kSelfPid, TargetAddress(), 0));
  EXPECT_FALSE(ravelin::WriteGameInt32(port, static_cast<int32_t>(GetCurrentProcessId()),
                                       TargetAddress(), 0));
  EXPECT_EQ(gTarget[0], 0x11);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--target") {
    Sleep(60000);  // held until the parent ends it
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
