#include "app/skin_library_mark.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "skin/skinh_el_mark.h"

namespace ravelin {
namespace {

constexpr std::u16string_view kMarkName = u"" SKINH_EL_MARK_NAME;
constexpr std::u16string_view kMarkValue = u"" SKINH_EL_MARK_VALUE;
constexpr uint32_t kVersionResourceType = 16;  // RT_VERSION
// More entries than any real file has at one level of the resource tree, or
// blocks in one version resource: the walk stops there.
constexpr uint32_t kMostEntries = 64;

// Little-endian reads that fail instead of reading past the end.
struct Bytes {
  std::span<const uint8_t> data;

  bool Has(uint64_t offset, uint64_t length) const {
    return offset <= data.size() && length <= data.size() - offset;
  }
  std::optional<uint16_t> U16(uint64_t offset) const {
    if (!Has(offset, 2)) return std::nullopt;
    return static_cast<uint16_t>(data[offset] | data[offset + 1] << 8);
  }
  std::optional<uint32_t> U32(uint64_t offset) const {
    if (!Has(offset, 4)) return std::nullopt;
    return static_cast<uint32_t>(data[offset] | data[offset + 1] << 8 | data[offset + 2] << 16 |
                                 static_cast<uint32_t>(data[offset + 3]) << 24);
  }
};

// The file offset of `length` bytes at a relative virtual address, when one
// section's raw data holds all of them.
std::optional<uint64_t> FileOffset(const Bytes& file, uint64_t sections, uint16_t count,
                                   uint32_t rva, uint32_t length) {
  for (uint16_t i = 0; i < count; ++i) {
    const uint64_t header = sections + 40ull * i;
    const auto address = file.U32(header + 12);
    const auto rawSize = file.U32(header + 16);
    const auto rawOffset = file.U32(header + 20);
    if (!address || !rawSize || !rawOffset) return std::nullopt;
    // A section whose data the file does not hold is damage, not ours.
    if (!file.Has(*rawOffset, *rawSize)) continue;
    if (rva < *address || uint64_t{rva} - *address + length > *rawSize) continue;
    return uint64_t{*rawOffset} + (rva - *address);
  }
  return std::nullopt;
}

// One node of a version resource: wLength, wValueLength, wType, a
// zero-ended UTF-16 key, then the value and the children, each at a 4-byte
// boundary of the resource.
struct VersionBlock {
  uint64_t end = 0;  // one past the block
  std::u16string key;
  uint64_t value = 0;     // where the value starts
  uint64_t children = 0;  // where the children start
};

uint64_t Align4(uint64_t offset) {
  return (offset + 3) & ~uint64_t{3};
}

std::optional<VersionBlock> ReadBlock(const Bytes& resource, uint64_t at, uint64_t limit) {
  const auto length = resource.U16(at);
  const auto valueLength = resource.U16(at + 2);
  const auto type = resource.U16(at + 4);
  if (!length || !valueLength || !type || *length < 6 || at + *length > limit) return std::nullopt;
  VersionBlock block;
  block.end = at + *length;
  uint64_t p = at + 6;
  for (;; p += 2) {
    if (p + 2 > block.end) return std::nullopt;
    const char16_t c = static_cast<char16_t>(*resource.U16(p));
    if (c == 0) break;
    block.key += c;
  }
  block.value = Align4(p + 2);
  // Text values count characters, binary ones bytes.
  block.children = Align4(block.value + (*type == 1 ? 2ull * *valueLength : *valueLength));
  return block;
}

// Calls visit(child) for each child of block until it returns true.
template <typename Visit>
bool AnyChild(const Bytes& resource, const VersionBlock& block, Visit visit) {
  uint64_t at = block.children;
  for (uint32_t n = 0; n < kMostEntries && at + 6 <= block.end; ++n) {
    const auto child = ReadBlock(resource, at, block.end);
    if (!child) return false;
    if (visit(*child)) return true;
    at = Align4(child->end);
  }
  return false;
}

// The text from `at` to its zero, or to the end of its block.
std::u16string TextAt(const Bytes& resource, uint64_t at, uint64_t end) {
  std::u16string text;
  for (; at + 2 <= end; at += 2) {
    const char16_t c = static_cast<char16_t>(*resource.U16(at));
    if (c == 0) break;
    text += c;
  }
  return text;
}

bool VersionResourceHasMark(std::span<const uint8_t> data) {
  const Bytes resource{data};
  const auto root = ReadBlock(resource, 0, data.size());
  if (!root || root->key != u"VS_VERSION_INFO") return false;
  return AnyChild(resource, *root, [&](const VersionBlock& info) {
    return info.key == u"StringFileInfo" &&
           AnyChild(resource, info, [&](const VersionBlock& table) {
             return AnyChild(resource, table, [&](const VersionBlock& string) {
               return string.key == kMarkName &&
                      TextAt(resource, string.value, string.end) == kMarkValue;
             });
           });
  });
}

}  // namespace

bool CarriesSkinLibraryMark(std::span<const uint8_t> bytes) {
  const Bytes file{bytes};
  if (file.U16(0) != uint16_t{0x5A4D}) return false;  // "MZ"
  const auto peAt = file.U32(0x3C);
  if (!peAt) return false;
  const uint64_t pe = *peAt;
  if (file.U32(pe) != uint32_t{0x00004550}) return false;  // "PE\0\0"
  const auto sectionCount = file.U16(pe + 6);
  const auto optionalSize = file.U16(pe + 20);
  const uint64_t optional = pe + 24;
  const auto magic = file.U16(optional);
  if (!sectionCount || !optionalSize || !magic) return false;
  // The data directories of PE32 and of PE32+.
  const uint64_t directoryCountAt = optional + (*magic == 0x10B ? 92 : 108);
  if (*magic != 0x10B && *magic != 0x20B) return false;
  const auto directoryCount = file.U32(directoryCountAt);
  if (!directoryCount || *directoryCount < 3) return false;
  const uint64_t resourceEntry = directoryCountAt + 4 + 2 * 8;
  if (resourceEntry + 8 > optional + *optionalSize) return false;
  const auto resourceRva = file.U32(resourceEntry);
  const auto resourceSize = file.U32(resourceEntry + 4);
  if (!resourceRva || !resourceSize || *resourceRva == 0) return false;
  const uint64_t sections = optional + *optionalSize;
  if (!file.Has(sections, 40ull * *sectionCount)) return false;
  const auto tree = FileOffset(file, sections, *sectionCount, *resourceRva, *resourceSize);
  if (!tree) return false;
  const Bytes resources{bytes.subspan(*tree, *resourceSize)};

  // The entries of one directory of the tree: (name or id, offset) pairs,
  // subdirectories flagged in the offset's top bit.
  auto entries = [&](uint32_t directory, auto visit) {
    const auto named = resources.U16(uint64_t{directory} + 12);
    const auto ids = resources.U16(uint64_t{directory} + 14);
    if (!named || !ids) return false;
    const uint32_t count = std::min<uint32_t>(uint32_t{*named} + *ids, kMostEntries);
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t entry = uint64_t{directory} + 16 + 8ull * i;
      const auto name = resources.U32(entry);
      const auto offset = resources.U32(entry + 4);
      if (!name || !offset) return false;
      if (visit(*name, *offset)) return true;
    }
    return false;
  };
  constexpr uint32_t kSubdirectory = 0x80000000u;
  uint32_t resourcesLeft = kMostEntries;  // version resources looked into
  // Type RT_VERSION, then any name, then any language: a data entry giving
  // the resource's address and size.
  return entries(0, [&](uint32_t type, uint32_t types) {
    if (type != kVersionResourceType || !(types & kSubdirectory)) return false;
    return entries(types & ~kSubdirectory, [&](uint32_t, uint32_t names) {
      if (!(names & kSubdirectory)) return false;
      return entries(names & ~kSubdirectory, [&](uint32_t, uint32_t leaf) {
        if ((leaf & kSubdirectory) || resourcesLeft == 0) return false;
        --resourcesLeft;
        const auto address = resources.U32(leaf);
        const auto size = resources.U32(uint64_t{leaf} + 4);
        if (!address || !size) return false;
        const auto at = FileOffset(file, sections, *sectionCount, *address, *size);
        return at && VersionResourceHasMark(bytes.subspan(*at, *size));
      });
    });
  });
}

bool IsLinkReparseTag(uint32_t tag) {
  constexpr uint32_t kNameSurrogate = 0x20000000;      // IsReparseTagNameSurrogate
  constexpr uint32_t kAppExecutionAlias = 0x8000001B;  // IO_REPARSE_TAG_APPEXECLINK
  return (tag & kNameSurrogate) != 0 || tag == kAppExecutionAlias;
}

bool IsCutShortImage(std::span<const uint8_t> file, std::span<const uint8_t> image) {
  return !file.empty() && file.size() < image.size() &&
         std::equal(file.begin(), file.end(), image.begin());
}

}  // namespace ravelin
