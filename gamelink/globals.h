// The few true globals, shared by the window's thread, the monitor and the
// guards. Plain aligned 32-bit atomics, read and written whole.
#pragma once

#include <atomic>
#include <cstdint>

namespace ravelin {

// The game's process id: 0 before the first monitor cycle, -1 while no game
// window is found.
extern std::atomic<int32_t> GamePid;
// 0 until the main window's created handler has run, then 1 for good.
extern std::atomic<int32_t> RunFlag;

}  // namespace ravelin
