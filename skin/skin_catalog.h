// The 33 built-in skins, carried in the program as the bytes of ".SHE" files
// made at build time from skin/skins/*.skin.
#pragma once

#include <cstdint>
#include <span>

namespace ravelin {

inline constexpr int kBuiltInSkinCount = 33;
inline constexpr int kStartupSkin = 24;

// The bytes of skin 1..33; any other number gives no data (an empty span,
// length 0).
std::span<const uint8_t> BuiltInSkin(int number);

}  // namespace ravelin
