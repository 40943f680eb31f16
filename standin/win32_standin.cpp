// The stand-in game: holds the game's data at the game's addresses, runs the
// game's own instructions at the patch sites of its edition set, and shows
// its live state. Options (all optional):
//   --set=1|2  --paused  --hp=N --hp-max=N --mp=N --mp-max=N --level=N
//   --exp=N --money=N --load=N --map=GROUP,NUMBER --pos=X,Y (as shown)
//   --at=X,Y (the window's place on the screen)
#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "standin/site_code.h"
#include "standin/standin.h"
#include "standin/x86_interpreter.h"

// The sites hold 32-bit code. The i686 build runs it natively; a 64-bit build
// (for a Windows tier whose Wine cannot run 32-bit programs) runs the same
// bytes through the interpreter, since in long mode they would address
// other memory.
#if defined(__i386__)
#define RAVELIN_SITE_CODE 1
#else
#define RAVELIN_SITE_CODE 0
#endif

namespace {

using namespace ravelin::standin;

// The game's fixed addresses are taken by Wine's heap and stack unless the
// program claims them first: with the image at 0x100000 this array spans
// the code area, the patch sites and the game data.
constexpr uintptr_t kNeededFrom = 0x16E000;
constexpr uintptr_t kNeededTo = 0x57B000;
alignas(4096) uint8_t gArena[0x480000];

volatile int32_t& Int32At(uint32_t address) {
  return *reinterpret_cast<volatile int32_t*>(static_cast<uintptr_t>(address));
}
volatile uint8_t& ByteAt(uint32_t address) {
  return *reinterpret_cast<volatile uint8_t*>(static_cast<uintptr_t>(address));
}

struct Options {
  int set = 1;
  bool paused = false;
  int32_t hp = 100, hpMax = 100, mp = 50, mpMax = 50;
  int32_t level = 10, experience = 1000, money = 500, load = 120;
  int32_t mapGroup = 1, mapNumber = 1;
  int32_t x = 120, y = 87;  // as shown
  bool placed = false;
  int32_t left = 0, top = 0;
};

struct Game {
  Options options;
  SiteRoutines routines;
  bool paused = false;
  int32_t kills = 0;
  int32_t walk = 1;  // the character paces left and right
} gGame;

#if RAVELIN_SITE_CODE
// The trainer's writes land in this process without the emulator (qemu-user,
// under which Wine runs on some machines) seeing them, so it could run
// translations of old bytes. A write of our own to each code page makes it
// drop them; on Windows it is a harmless store to a byte nobody else uses.
constexpr uint32_t kScratchBytes[] = {kCodeArea + 0xF00, 0x51D000, 0x53B000};

void FreshenCode() {
  for (uint32_t address : kScratchBytes) ByteAt(address) = ByteAt(address) + 1;
  FlushInstructionCache(GetCurrentProcess(), nullptr, 0);
}
#else
// A 64-bit build cannot run the 32-bit site code natively, so it runs the same
// bytes through the interpreter, on a stack inside the arena. A fault ends the
// program with the code the CPU's exception would have, as the game crashes.
constexpr uint32_t kGuestStackTop = 0x579F00;

bool InArena(uint32_t address, uint32_t size) {
  return address >= kNeededFrom && uint64_t{address} + size <= kNeededTo;
}

// The bytes the trainer rewrites: the code area and the sites of both sets.
struct CodeSnapshot {
  uint8_t area[kCodeAreaSize];
  uint8_t sites[6][7];
  bool operator==(const CodeSnapshot&) const = default;
};

CodeSnapshot TakeCodeSnapshot() {
  CodeSnapshot s;
  std::memcpy(s.area, reinterpret_cast<const void*>(uintptr_t{kCodeArea}), kCodeAreaSize);
  const uint32_t sites[6] = {kSet1Sites.killAll, kSet1Sites.experience, kSet1Sites.money,
                             kSet2Sites.killAll, kSet2Sites.experience, kSet2Sites.money};
  for (int i = 0; i < 6; ++i) {
    std::memcpy(s.sites[i], reinterpret_cast<const void*>(uintptr_t{sites[i]}), 7);
  }
  return s;
}

// Runs that a rewrite cut off in the middle (see RunGuest).
volatile LONG gCutRuns = 0;

int32_t RunGuest(const CodeBlock& block, int32_t argument) {
  static const GuestMemory memory{
      [](uint32_t address, void* out, uint32_t size) {
        if (!InArena(address, size)) return false;
        std::memcpy(out, reinterpret_cast<const void*>(uintptr_t{address}), size);
        return true;
      },
      [](uint32_t address, const void* data, uint32_t size) {
        if (!InArena(address, size)) return false;
        std::memcpy(reinterpret_cast<void*>(uintptr_t{address}), data, size);
        return true;
      }};
  Cpu cpu;
  const CodeSnapshot before = TakeCodeSnapshot();
  const RunResult result =
      CallGuest(cpu, memory, block.entry, static_cast<uint32_t>(argument), kGuestStackTop);
  // The trainer holds a native game's threads and rewrites no bytes a thread
  // is executing. Here the thread's instruction pointer is in the
  // interpreter, so a rewrite may land in the middle of an interpreted run; a
  // run whose code changed under it ends there, as if the game's thread had
  // been let finish first. A fault in code that stayed as it was is a crash.
  if (result != RunResult::kReturned && !(TakeCodeSnapshot() == before)) {
    InterlockedIncrement(&gCutRuns);
    return 0;
  }
  switch (result) {
    case RunResult::kReturned:
      return static_cast<int32_t>(cpu.reg[0]);
    case RunResult::kBadAccess:
      TerminateProcess(GetCurrentProcess(), EXCEPTION_ACCESS_VIOLATION);
      break;
    default:
      TerminateProcess(GetCurrentProcess(), EXCEPTION_ILLEGAL_INSTRUCTION);
      break;
  }
  return 0;
}
#endif

void StoreExperience(int32_t value) {
#if RAVELIN_SITE_CODE
  FreshenCode();
  reinterpret_cast<void(__cdecl*)(int32_t)>(
      static_cast<uintptr_t>(gGame.routines.experience.entry))(value);
#else
  RunGuest(gGame.routines.experience, value);
#endif
}

void StoreMoney(int32_t value) {
#if RAVELIN_SITE_CODE
  FreshenCode();
  reinterpret_cast<void(__cdecl*)(int32_t)>(static_cast<uintptr_t>(gGame.routines.money.entry))(
      value);
#else
  RunGuest(gGame.routines.money, value);
#endif
}

int32_t GainExperience(int32_t n) {
  StoreExperience(Int32At(kExperience) + n);
  return Int32At(kExperience);
}

int32_t GainMoney(int32_t n) {
  StoreMoney(Int32At(kMoney) + n);
  return Int32At(kMoney);
}

constexpr uint32_t MonsterEntry(int index) {
  return kMonsterTable + 4 * static_cast<uint32_t>(index);
}
constexpr int32_t MonsterHealth(int index) {
  return 20 + 5 * index;
}

int32_t CheckMonsters() {
  int32_t killed = 0;
  for (int i = 0; i < kMonsterCount; ++i) {
#if RAVELIN_SITE_CODE
    FreshenCode();
    const int found = reinterpret_cast<int(__cdecl*)(int)>(
        static_cast<uintptr_t>(gGame.routines.killAll.entry))(i);
#else
    const int found = RunGuest(gGame.routines.killAll, i);
#endif
    if (found) {
      ++killed;
      Int32At(MonsterEntry(i)) = MonsterHealth(i);
    }
  }
  gGame.kills += killed;
  return killed;
}

void Step() {
  // HP and MP drain; at 0 the character gets up again with full values.
  int32_t hp = Int32At(kHp) - 3;
  Int32At(kHp) = hp > 0 ? hp : Int32At(kHpMax);
  int32_t mp = Int32At(kMp) - 2;
  Int32At(kMp) = mp > 0 ? mp : Int32At(kMpMax);

  // A few paces back and forth around the starting point.
  const int32_t x = Int32At(kStoredX) + gGame.walk;
  Int32At(kStoredX) = x;
  const int32_t home = gGame.options.x - kCoordinateBias;
  if (x >= home + 3 || x <= home - 3) gGame.walk = -gGame.walk;

  // The character hits every monster nearby, then the game checks for deaths.
  for (int i = 0; i < kMonsterCount; ++i) {
    const int32_t left = Int32At(MonsterEntry(i)) - 4;
    Int32At(MonsterEntry(i)) = left > 0 ? left : 0;
  }
  const int32_t killed = CheckMonsters();
  GainExperience(1 + 10 * killed);
  if (killed) GainMoney(5 * killed);
  const int32_t level = Int32At(kLevel);
  if (level > 0 && level < 1000 && Int32At(kExperience) >= 200 * level * level) {
    Int32At(kLevel) = level + 1;
  }
}

void Seed(const Options& o) {
  Int32At(kHp) = o.hp;
  Int32At(kHpMax) = o.hpMax;
  Int32At(kMp) = o.mp;
  Int32At(kMpMax) = o.mpMax;
  const int32_t bounds[] = {5, 12, 2, 6, 3, 8, 1, 4};  // attack, magic, defence, magic defence
  for (uint32_t i = 0; i < 8; ++i) Int32At(kAttackMin + 4 * i) = bounds[i];
  Int32At(kDodgePreset) = 10;
  Int32At(kAccuracyPreset) = 15;
  Int32At(kLoad) = o.load;
  Int32At(kMoney) = o.money;
  Int32At(kExperience) = o.experience;
  Int32At(kLevel) = o.level;
  Int32At(kAttributePoints) = 3;
  Int32At(kSkillPoints) = 1;
  Int32At(kMapGroup) = o.mapGroup;
  Int32At(kMapNumber) = o.mapNumber;
  Int32At(kStoredX) = o.x - kCoordinateBias;
  Int32At(kStoredY) = o.y - kCoordinateBias;
  // Three items in the first row of the bag: a sword, a helmet, a ring.
  struct Item {
    uint32_t offset;
    int32_t value;
  };
  const Item items[3][5] = {
      {{0x08, 3}, {0x0C, 7}, {0x34, 10}, {0x58, 5}, {0x5C, 3}},
      {{0x1C, 2}, {0x20, 4}, {0x34, 4}, {0x58, 8}, {0x5C, 0}},
      {{0x00, 20}, {0x04, 10}, {0x40, 1}, {0x58, 12}, {0x5C, 7}},
  };
  for (uint32_t slot = 0; slot < 3; ++slot) {
    for (const Item& field : items[slot]) {
      Int32At(kInventory + kSlotStride * slot + field.offset) = field.value;
    }
  }
  for (int i = 0; i < kMonsterCount; ++i) Int32At(MonsterEntry(i)) = MonsterHealth(i);
}

bool InstallSiteCode(int set) {
  gGame.routines = MakeSiteRoutines(SitesOf(set));
  for (const CodeBlock* block :
       {&gGame.routines.killAll, &gGame.routines.experience, &gGame.routines.money}) {
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(block->address)),
                block->bytes.data(), block->bytes.size());
  }
  // The code area and the site pages must run as the game's code does.
  const uint32_t pages[] = {kCodeArea, 0x51D000, 0x53B000};
  for (uint32_t page : pages) {
    DWORD old = 0;
    if (!VirtualProtect(reinterpret_cast<void*>(static_cast<uintptr_t>(page)), 0x1000,
                        PAGE_EXECUTE_READWRITE, &old)) {
      return false;
    }
  }
  FlushInstructionCache(GetCurrentProcess(), nullptr, 0);
  return true;
}

bool ParseInt(const wchar_t* text, int32_t& value) {
  wchar_t* end = nullptr;
  const long parsed = std::wcstol(text, &end, 10);
  if (end == text || *end != L'\0') return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

bool ParsePair(const wchar_t* text, int32_t& a, int32_t& b) {
  wchar_t* end = nullptr;
  a = static_cast<int32_t>(std::wcstol(text, &end, 10));
  if (end == text || *end != L',') return false;
  const wchar_t* second = end + 1;
  b = static_cast<int32_t>(std::wcstol(second, &end, 10));
  return end != second && *end == L'\0';
}

// Returns false and names the offending argument when one is not understood.
bool ParseOptions(Options& o, wchar_t* bad, size_t badSize) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return true;
  bool ok = true;
  for (int i = 1; i < argc && ok; ++i) {
    const wchar_t* arg = argv[i];
    const wchar_t* eq = std::wcschr(arg, L'=');
    const wchar_t* value = eq ? eq + 1 : L"";
    const size_t nameLength = eq ? static_cast<size_t>(eq - arg) : std::wcslen(arg);
    auto is = [&](const wchar_t* name) {
      return std::wcslen(name) == nameLength && std::wcsncmp(arg, name, nameLength) == 0;
    };
    int32_t n = 0;
    if (is(L"--paused") && !eq) {
      o.paused = true;
    } else if (is(L"--set")) {
      ok = ParseInt(value, n) && (n == 1 || n == 2);
      o.set = n;
    } else if (is(L"--map")) {
      ok = ParsePair(value, o.mapGroup, o.mapNumber);
    } else if (is(L"--pos")) {
      ok = ParsePair(value, o.x, o.y);
    } else if (is(L"--at")) {
      ok = o.placed = ParsePair(value, o.left, o.top);
    } else {
      struct Field {
        const wchar_t* name;
        int32_t* target;
      };
      const Field fields[] = {{L"--hp", &o.hp},       {L"--hp-max", &o.hpMax},
                              {L"--mp", &o.mp},       {L"--mp-max", &o.mpMax},
                              {L"--level", &o.level}, {L"--exp", &o.experience},
                              {L"--money", &o.money}, {L"--load", &o.load}};
      ok = false;
      for (const Field& field : fields) {
        if (is(field.name)) ok = ParseInt(value, *field.target);
      }
    }
    if (!ok) std::swprintf(bad, badSize, L"%ls", arg);
  }
  LocalFree(argv);
  return ok;
}

const wchar_t* SiteState(uint32_t site, const uint8_t* own, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (ByteAt(site + static_cast<uint32_t>(i)) != own[i]) {
      return ByteAt(site) == 0xE9 ? L"patched (jump)" : L"changed";
    }
  }
  return L"game's own code";
}

void DescribeState(wchar_t* text, size_t size) {
  const EditionSites& sites = SitesOf(gGame.options.set);
  const int32_t x = Int32At(kStoredX) + kCoordinateBias;
  const int32_t y = Int32At(kStoredY) + kCoordinateBias;
  std::swprintf(text, size,
                L"Edition set %d (%ls)%ls   clock: %ls\n"
                L"HP %ld/%ld   MP %ld/%ld   Level %ld   Experience %ld\n"
                L"Money %ld   Load %ld   Map %ld,%ld   Position %ld,%ld\n"
                L"Warrior skills %u %u %u   Invisibility %u   Dodge %ld   Accuracy %ld\n"
                L"Monsters killed %ld\n"
                L"Kill-all site %06lX: %ls\n"
                L"Experience site %06lX: %ls\n"
                L"Money site %06lX: %ls",
                gGame.options.set, gGame.options.set == 2 ? L"6.0.01" : L"3.0.52.0, 5.0.00",
                RAVELIN_SITE_CODE ? L"" : L", sites interpreted (64-bit build)",
                gGame.paused ? L"paused" : L"running", static_cast<long>(Int32At(kHp)),
                static_cast<long>(Int32At(kHpMax)), static_cast<long>(Int32At(kMp)),
                static_cast<long>(Int32At(kMpMax)), static_cast<long>(Int32At(kLevel)),
                static_cast<long>(Int32At(kExperience)), static_cast<long>(Int32At(kMoney)),
                static_cast<long>(Int32At(kLoad)), static_cast<long>(Int32At(kMapGroup)),
                static_cast<long>(Int32At(kMapNumber)), static_cast<long>(x), static_cast<long>(y),
                ByteAt(kWarriorSkill), ByteAt(kWarriorSkillCut), ByteAt(kWarriorSkillFire),
                static_cast<unsigned>(ByteAt(kInvisibility) | (ByteAt(kInvisibility + 1) << 8)),
                static_cast<long>(Int32At(kDodgePreset)),
                static_cast<long>(Int32At(kAccuracyPreset)), static_cast<long>(gGame.kills),
                static_cast<unsigned long>(sites.killAll),
                SiteState(sites.killAll, kKillAllOwnBytes, sizeof kKillAllOwnBytes),
                static_cast<unsigned long>(sites.experience),
                SiteState(sites.experience, kExperienceOwnBytes, sizeof kExperienceOwnBytes),
                static_cast<unsigned long>(sites.money),
                SiteState(sites.money, kMoneyOwnBytes, sizeof kMoneyOwnBytes));
}

constexpr UINT_PTR kClockTimer = 1;    // one simulation step a second
constexpr UINT_PTR kDisplayTimer = 2;  // the state text, four times a second

void Paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  // Drawn off screen first so the text does not flicker at each refresh.
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  FillRect(memory, &client, GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ oldFont = SelectObject(memory, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(memory, TRANSPARENT);
  wchar_t text[1024];
  DescribeState(text, sizeof text / sizeof text[0]);
  RECT inner = client;
  InflateRect(&inner, -10, -8);
  DrawTextW(memory, text, -1, &inner, DT_LEFT | DT_TOP | DT_NOPREFIX);
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  SelectObject(memory, oldFont);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EndPaint(window, &ps);
}

// The busy thread of kSetBusy; only it steps while it runs.
volatile LONG gBusy = 0;
volatile LONG gBusySteps = 0;
HANDLE gBusyThread = nullptr;

DWORD WINAPI RunBusy(void*) {
  while (InterlockedCompareExchange(&gBusy, 0, 0) != 0) {
    Step();
    InterlockedIncrement(&gBusySteps);
  }
  return 0;
}

LRESULT SetBusy(bool busy) {
  if (busy && !gBusyThread) {
    InterlockedExchange(&gBusy, 1);
    InterlockedExchange(&gBusySteps, 0);
    gBusyThread = CreateThread(nullptr, 0, RunBusy, nullptr, 0, nullptr);
    return 0;
  }
  if (!busy && gBusyThread) {
    InterlockedExchange(&gBusy, 0);
    WaitForSingleObject(gBusyThread, INFINITE);
    CloseHandle(gBusyThread);
    gBusyThread = nullptr;
  }
  return gBusySteps;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kClockTimer && !gGame.paused) Step();
      if (wParam == kDisplayTimer) InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_DESTROY:
      SetBusy(false);
      KillTimer(window, kClockTimer);
      KillTimer(window, kDisplayTimer);
      PostQuitMessage(0);
      return 0;
    case kGainExperience:
      return GainExperience(static_cast<int32_t>(wParam));
    case kGainMoney:
      return GainMoney(static_cast<int32_t>(wParam));
    case kCheckMonsters:
      return CheckMonsters();
    case kSetHp:
      Int32At(kHp) = static_cast<int32_t>(wParam);
      return 0;
    case kSetPaused:
      gGame.paused = wParam != 0;
      return 0;
    case kStep:
      Step();
      return 0;
    case kSetMonster:
      if (wParam >= static_cast<WPARAM>(kMonsterCount)) return -1;
      Int32At(MonsterEntry(static_cast<int>(wParam))) = static_cast<int32_t>(lParam);
      return 0;
    case kKillCount:
      return gGame.kills;
    case kEditionSet:
      return gGame.options.set;
    case kRunsSiteCode:
      return 1;  // natively in the i686 build, through the interpreter in the 64-bit one
    case kSetBusy:
      return SetBusy(wParam != 0);
    case kCutRuns:
#if RAVELIN_SITE_CODE
      return 0;
#else
      return gCutRuns;
#endif
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  const auto arena = reinterpret_cast<uintptr_t>(gArena);
  if (arena > kNeededFrom || arena + sizeof gArena < kNeededTo) {
    wchar_t text[160];
    std::swprintf(text, 160, L"The game's addresses are not ours: the arena lies at %08lX-%08lX.",
                  static_cast<unsigned long>(arena),
                  static_cast<unsigned long>(arena + sizeof gArena));
    MessageBoxW(nullptr, text, L"Stand-in game", MB_OK | MB_ICONERROR);
    return 2;
  }
  wchar_t bad[128] = L"";
  if (!ParseOptions(gGame.options, bad, 128)) {
    wchar_t text[256];
    std::swprintf(text, 256, L"Unknown or malformed option: %ls", bad);
    MessageBoxW(nullptr, text, L"Stand-in game", MB_OK | MB_ICONERROR);
    return 2;
  }
  gGame.paused = gGame.options.paused;
  Seed(gGame.options);
  if (!InstallSiteCode(gGame.options.set)) return 3;

  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kWindowClass;
  RegisterClassW(&wc);
  wchar_t title[96];
  std::swprintf(title, 96, L"Stand-in game (LP仿传奇单机版, edition set %d)", gGame.options.set);
  HWND window = CreateWindowExW(0, kWindowClass, title,
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                gGame.options.placed ? gGame.options.left : CW_USEDEFAULT,
                                gGame.options.placed ? gGame.options.top : CW_USEDEFAULT, 490, 165,
                                nullptr, nullptr, instance, nullptr);
  if (!window) return 3;
  SetTimer(window, kClockTimer, 1000, nullptr);
  SetTimer(window, kDisplayTimer, 250, nullptr);
  ShowWindow(window, show);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
