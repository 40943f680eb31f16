// The stand-in's code as the patch switches see it: every switch's site and
// the code area, copied at one moment so a test can show the game left as it was.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cheats/code_patches.h"
#include "tests/windows/driver.h"

namespace ravelin::e2e {

inline std::vector<uint8_t> SiteNow(const StandinGame& game, const PatchSwitch& s) {
  return game.ReadBytes(s.site, s.siteSize);
}

struct GameCode {
  std::vector<uint8_t> codeArea;
  std::vector<std::vector<uint8_t>> sites;  // in the order of PatchSwitches()

  static GameCode Of(const StandinGame& game) {
    GameCode code{game.ReadBytes(standin::kCodeArea, standin::kCodeAreaSize), {}};
    for (const PatchSwitch& s : PatchSwitches()) code.sites.push_back(SiteNow(game, s));
    return code;
  }
  // Each site compared on its own, so a failure names the switch.
  void ExpectIn(const StandinGame& game) const {
    EXPECT_EQ(game.ReadBytes(standin::kCodeArea, standin::kCodeAreaSize), codeArea);
    size_t i = 0;
    for (const PatchSwitch& s : PatchSwitches()) {
      EXPECT_EQ(SiteNow(game, s), sites[i++])
          << "site of " << std::string(s.box.begin(), s.box.end());
    }
  }
};

}  // namespace ravelin::e2e
