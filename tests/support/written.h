// One write the game received, as the patch and flag tests compare them.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace ravelin::testing {

struct Written {
  uint32_t address;
  std::vector<uint8_t> bytes;
  bool operator==(const Written&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Written& w) {
  out << std::hex << w.address << ":";
  for (uint8_t b : w.bytes) out << " " << int{b};
  return out;
}

}  // namespace ravelin::testing
