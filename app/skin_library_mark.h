// Reads the mark of Ravelin's skin library (skin/skinh_el_mark.h) from a
// file's bytes, without loading them: a bounded walk of the PE headers, the
// resource tree and the version resource. Any bytes are safe to give it.
#pragma once

#include <cstdint>
#include <span>

namespace ravelin {

// The largest file read to look for the mark; a larger one is not ours.
inline constexpr uint64_t kLargestMarkedLibrary = 8u << 20;

// True when file is a PE image whose version resource has, in one of its
// string tables, the mark's name with exactly the mark's value.
bool CarriesSkinLibraryMark(std::span<const uint8_t> file);

}  // namespace ravelin
