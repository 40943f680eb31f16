// The Windows tier's deadlines on a slower machine. The guest that runs the
// players' i686 build emulates its CPU and runs Wine several times slower;
// its build sets RAVELIN_DEADLINE_SCALE (from tests/guest32/guest.conf) and
// every wait of the tier is that many times longer. Natively it is 1.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdlib>

namespace ravelin::e2e {

inline int DeadlineScale() {
  static const int scale = [] {
    wchar_t text[16] = L"";
    const DWORD length = GetEnvironmentVariableW(L"RAVELIN_DEADLINE_SCALE", text, 16);
    const int value = length > 0 && length < 16 ? _wtoi(text) : 1;
    return value >= 1 && value <= 100 ? value : 1;
  }();
  return scale;
}

inline DWORD ScaledMs(DWORD milliseconds) {
  return milliseconds * static_cast<DWORD>(DeadlineScale());
}

inline std::chrono::milliseconds Scaled(std::chrono::milliseconds deadline) {
  return deadline * DeadlineScale();
}

}  // namespace ravelin::e2e
