// The code around the patch sites: small routines that set the registers up
// as the game does, run the game's own instruction at the site, and go on
// at the address a patch jumps back to.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "standin/standin.h"

namespace ravelin::standin {

struct CodeBlock {
  uint32_t address;  // where the bytes go
  uint32_t entry;    // where a call starts (cdecl)
  std::vector<uint8_t> bytes;
};

// int KillAllCheck(int index): compares monster entry `index` with 0 at the
//   kill-all site; returns 1 when the site's compare found it equal.
// void StoreExperience(int32_t value): edx = value, then the experience site.
// void StoreMoney(int32_t value): ebx = value, then the money site.
struct SiteRoutines {
  CodeBlock killAll, experience, money;
};

SiteRoutines MakeSiteRoutines(const EditionSites& sites);

}  // namespace ravelin::standin
