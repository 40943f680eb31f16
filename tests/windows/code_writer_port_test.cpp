// The Win32 code writer against a real second process: this program starts
// itself with "--target", and the child runs a tiny function from a writable
// code buffer on two threads while the parent rewrites that function. The
// buffer's address is the same in both processes (fixed image base).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "cheats/code_write.h"
#include "cheats/win32_code_writer_port.h"
#include "gamelink/game_access.h"
#include "gamelink/win32_process_port.h"
#include "tests/windows/deadline.h"
#include "tests/windows/self_child.h"

namespace {

using ravelin::CodeWrite;
using ravelin::CodeWriteResult;
using ravelin::PatchBytes;

// mov eax, 1; ret
alignas(64) volatile uint8_t gCode[64] = {0xB8, 0x01, 0x00, 0x00, 0x00, 0xC3};
volatile LONG gCalls = 0;
volatile LONG gBad = 0;
volatile LONG gSawTwo = 0;

uint32_t AddressOf(const volatile void* p) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

DWORD WINAPI RunCode(void*) {
  auto code = reinterpret_cast<int (*)()>(const_cast<uint8_t*>(gCode));
  for (;;) {
    const int result = code();
    if (result == 2) {
      InterlockedExchange(&gSawTwo, 1);
    } else if (result != 1) {
      InterlockedIncrement(&gBad);
    }
    InterlockedIncrement(&gCalls);
  }
}

int RunTarget() {
  DWORD old = 0;
  if (!VirtualProtect(const_cast<uint8_t*>(gCode), sizeof gCode, PAGE_EXECUTE_READWRITE, &old)) {
    return 1;
  }
  for (int i = 0; i < 2; ++i) CloseHandle(CreateThread(nullptr, 0, RunCode, nullptr, 0, nullptr));
  Sleep(INFINITE);  // held until the parent ends it
  return 0;
}

class ChildProcess : public ravelin::testing::SelfChild {
 public:
  LONG Read(const volatile LONG& value) {
    return ravelin::ReadGameInt32(port_, Pid(), AddressOf(&value), -1, true);
  }
  // Waits until the child's value satisfies done, or the deadline passes.
  template <typename Done>
  bool WaitFor(const volatile LONG& value, Done done, DWORD milliseconds = 20000) {
    const ULONGLONG deadline = GetTickCount64() + ravelin::e2e::ScaledMs(milliseconds);
    while (GetTickCount64() < deadline) {
      if (done(Read(value))) return true;
      Sleep(10);
    }
    return false;
  }
  // The child as the trainer holds a game: attached by its creation time.
  ravelin::GameSession Game() {
    if (!attachment_.Attached()) {
      attachment_.Attach(Pid(), ravelin::ReadProcessIdentity(port_, Pid()));
    }
    return ravelin::GameAccess(port_, attachment_).Begin();
  }

 private:
  ravelin::Win32ProcessPort port_;
  ravelin::GameAttachment attachment_;
};

TEST(Win32CodeWriterPortTest, HoldsEveryThreadUntilResumed) {
  ChildProcess child;
  ASSERT_TRUE(child.Running());
  ASSERT_TRUE(child.WaitFor(gCalls, [](LONG calls) { return calls > 0; }));

  ravelin::Win32CodeWriterPort writer;
  std::vector<uint32_t> pointers;
  ASSERT_TRUE(writer.SuspendThreads(child.Pid(), pointers));
  EXPECT_GE(pointers.size(), 3u);  // the main thread and the two runners
  const LONG held = child.Read(gCalls);
  Sleep(200);
  EXPECT_EQ(child.Read(gCalls), held);
  writer.ResumeThreads();
  EXPECT_TRUE(child.WaitFor(gCalls, [held](LONG calls) { return calls > held; }));
  writer.ResumeThreads();  // nothing held: harmless
}

TEST(Win32CodeWriterPortTest, NeverHoldsTheOwnProcessOrNobody) {
  ravelin::Win32CodeWriterPort writer;
  std::vector<uint32_t> pointers;
  for (int32_t pid : {-1, 0, static_cast<int32_t>(GetCurrentProcessId()), 0x7FFFFFF3}) {
    EXPECT_FALSE(writer.SuspendThreads(pid, pointers)) << pid;
    writer.ResumeThreads();
  }
  EXPECT_TRUE(pointers.empty());
}

// The thread list is a snapshot: a thread of the game may end after it and
// its id go to a thread of another process. The list here names the other
// child's threads as the game's, as such a stale list would.
TEST(Win32CodeWriterPortTest, AThreadIdNowOfAnotherProcessIsNeverHeld) {
  ChildProcess game, other;
  ASSERT_TRUE(game.WaitFor(gCalls, [](LONG calls) { return calls > 0; }));
  ASSERT_TRUE(other.WaitFor(gCalls, [](LONG calls) { return calls > 0; }));
  std::vector<uint32_t> gameThreads, otherThreads;
  ASSERT_TRUE(ravelin::ListThreadsOf(game.Pid(), gameThreads));
  ASSERT_TRUE(ravelin::ListThreadsOf(other.Pid(), otherThreads));
  ASSERT_FALSE(otherThreads.empty());

  ravelin::Win32CodeWriterPort writer([&](uint32_t pid, std::vector<uint32_t>& ids) {
    if (!ravelin::ListThreadsOf(pid, ids)) return false;
    if (pid == static_cast<uint32_t>(game.Pid())) {
      ids.insert(ids.begin() + static_cast<ptrdiff_t>(ids.size() / 2), otherThreads.begin(),
                 otherThreads.end());
    }
    return true;
  });
  std::vector<uint32_t> pointers;
  ASSERT_TRUE(writer.SuspendThreads(game.Pid(), pointers));
  EXPECT_EQ(pointers.size(), gameThreads.size());
  const LONG gameHeld = game.Read(gCalls), otherBefore = other.Read(gCalls);
  EXPECT_TRUE(other.WaitFor(gCalls, [otherBefore](LONG calls) { return calls > otherBefore; }))
      << "the other process was held";
  EXPECT_EQ(game.Read(gCalls), gameHeld);
  writer.ResumeThreads();
  EXPECT_TRUE(game.WaitFor(gCalls, [gameHeld](LONG calls) { return calls > gameHeld; }));
}

// Both versions return 1 and are written as two halves; a thread running the
// function between them would see another value or fault. The code runs
// natively, so the bytes are the build's own instruction set (0x40 is
// "inc eax" on x86 but a prefix on x64).
#ifdef _WIN64
constexpr uint8_t kIncrementVersion[] = {0x31, 0xC0, 0xFF, 0xC0, 0x90, 0xC3};  // xor; inc; nop
#else
constexpr uint8_t kIncrementVersion[] = {0x31, 0xC0, 0x40, 0x90, 0x90, 0xC3};  // xor; inc; nop; nop
#endif

TEST(Win32CodeWriterPortTest, RunningCodeIsNeverSeenHalfWritten) {
  ChildProcess child;
  ASSERT_TRUE(child.WaitFor(gCalls, [](LONG calls) { return calls > 0; }));
  ravelin::Win32CodeWriterPort writer;
  const PatchBytes versions[2] = {
      PatchBytes(std::begin(kIncrementVersion), std::end(kIncrementVersion)),
      {0xB8, 0x01, 0x00, 0x00, 0x00, 0xC3}};  // mov eax, 1
  const uint32_t code = AddressOf(gCode);
  int written = 0, busy = 0;
  constexpr int kRewrites = 300;
  for (int i = 0; i < kRewrites; ++i) {
    const PatchBytes& v = versions[i % 2];
    const CodeWrite writes[] = {{code, PatchBytes(v.begin(), v.begin() + 3)},
                                {code + 3, PatchBytes(v.begin() + 3, v.end())}};
    const CodeWriteResult result = ravelin::WriteCodeHeld(child.Game(), writer, writes);
    ASSERT_TRUE(result == CodeWriteResult::kWritten || result == CodeWriteResult::kBusy);
    (result == CodeWriteResult::kWritten ? written : busy)++;
  }
  std::printf("code rewrites: %d written, %d refused as busy\n", written, busy);
  EXPECT_GT(written, kRewrites / 2);
  EXPECT_TRUE(child.Running());
  EXPECT_EQ(child.Read(gBad), 0);

  // The rewritten code really runs: mov eax, 2.
  const CodeWrite two[] = {{code, {0xB8, 0x02, 0x00, 0x00, 0x00, 0xC3}}};
  ASSERT_EQ(ravelin::WriteCodeHeld(child.Game(), writer, two), CodeWriteResult::kWritten);
  EXPECT_TRUE(child.WaitFor(gSawTwo, [](LONG saw) { return saw == 1; }));
  EXPECT_TRUE(child.Running());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--target") return RunTarget();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
