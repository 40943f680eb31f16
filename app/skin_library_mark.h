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

// Whether a reparse point of this tag leads to another file: a symbolic
// link, a junction or mount point (every name-surrogate tag) or an app
// execution alias. Any other tag (a cloud file, a compressed or
// deduplicated one, a tag not known here) is the file itself, its data read
// through the system's filter.
bool IsLinkReparseTag(uint32_t tag);

// True when file holds the start of image and is shorter, and not empty: a
// copy or an unzip of the library cut off before its end.
bool IsCutShortImage(std::span<const uint8_t> file, std::span<const uint8_t> image);

}  // namespace ravelin
