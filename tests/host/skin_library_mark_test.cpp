/*
 * Builds small Windows PE images in memory and asks whether the library's mark is found in their
 * version resource. The helpers nest: text goes into blocks, blocks into a version resource, and
 * that into a resource tree inside the image's one section. The tests then put the mark in wrong
 * places, damage single fields, cut the file short and change random bytes. Two further tables
 * check which reparse tags count as links and when a file is a cut-short copy of an image.
 */
#include "app/skin_library_mark.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "skin/skinh_el_mark.h"

namespace ravelin {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first, as PE files do: 0x14C becomes 4C 01. It overwrites bytes that must
// already exist and does not grow the buffer.
void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
// Pads by the offset from the start of this buffer. That suits the whole resource too, because a
// parent pads itself before it appends a child, so each child starts on a multiple of 4.
void Pad4(Bytes& b) {
  while (b.size() % 4) b.push_back(0);
}
void AppendText(Bytes& b, std::u16string_view text) {
  for (char16_t c : text)
    b.insert(b.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
  // The terminating NUL, two bytes in UTF-16.
  b.insert(b.end(), {0, 0});
}

// One node of a version resource, laid out as the resource compiler does.
Bytes Block(std::u16string_view key, uint16_t type, const Bytes& value, uint16_t valueLength,
            const std::vector<Bytes>& children) {
  // Room for length, value length and type, filled in at the end when the length is known. For
  // VS_VERSION_INFO the key ends at 6 + 32 = 38, padding moves the value to 40, and its 52 bytes
  // put the first child at 92.
  Bytes b(6, 0);
  AppendText(b, key);
  Pad4(b);
  b.insert(b.end(), value.begin(), value.end());
  for (const Bytes& child : children) {
    Pad4(b);
    b.insert(b.end(), child.begin(), child.end());
  }
  // The length covers the header, key, value and children, but not the padding a parent adds after
  // the block. The field has 16 bits, so a block must stay under 64 KiB.
  Put16(b, 0, static_cast<uint32_t>(b.size()));
  Put16(b, 2, valueLength);
  Put16(b, 4, type);
  return b;
}

Bytes String(std::u16string_view key, std::u16string_view value, bool lengthInBytes = false) {
  Bytes text;
  AppendText(text, value);
  // Counts the terminating NUL: "Ravelin" gives 8, or 16 when the length is given in bytes. Both
  // ways of counting must be understood by the reader.
  const size_t chars = value.size() + 1;
  return Block(key, 1, text, static_cast<uint16_t>(lengthInBytes ? 2 * chars : chars), {});
}

Bytes VersionInfo(const std::vector<Bytes>& tables) {
  Bytes fixed(52, 0);
  // The signature that opens the fixed part of a version resource.
  Put32(fixed, 0, 0xFEEF04BD);
  Bytes translation(4, 0);
  // Language 0x409 and code page 1200 (0x4B0) are the same pair that the table name 040904B0
  // spells in hex.
  Put16(translation, 0, 0x409);
  Put16(translation, 2, 1200);
  return Block(u"VS_VERSION_INFO", 0, fixed, 52,
               {Block(u"StringFileInfo", 1, {}, 0, tables),
                Block(u"VarFileInfo", 1, {}, 0, {Block(u"Translation", 0, translation, 4, {})})});
}

// The u"" in front turns the joined literal into UTF-16, so the macro itself can be a plain string
// literal.
const std::u16string kName = u"" SKINH_EL_MARK_NAME;
const std::u16string kValue = u"" SKINH_EL_MARK_VALUE;

Bytes MarkedVersion() {
  return VersionInfo(
      {Block(u"040904B0", 1, {}, 0, {String(u"ProductName", u"Ravelin"), String(kName, kValue)})});
}

// The section's file offset and its address in memory differ on purpose of the layout: a reader
// that confuses the two lands in the wrong place.
constexpr size_t kSectionAt = 0x200;
constexpr uint32_t kSectionRva = 0x1000;
// Three directories of 16 + 8 bytes end at 0x48, and the 16-byte data entry after them ends at
// 0x58.
constexpr size_t kVersionAt = 0x58;  // within the section

// A PE image whose one section holds a resource tree with one resource of
// the given type (RT_VERSION unless told), name 1, language 0x409.
Bytes Image(const Bytes& resource, bool plus = false, uint32_t type = 16) {
  Bytes b(kSectionAt, 0);
  b[0] = 'M';
  b[1] = 'Z';
  // The field at 0x3C gives the offset of the PE signature. The 20-byte file header follows the
  // signature at 0x84, which puts the optional header at 0x98.
  Put32(b, 0x3C, 0x80);
  Put32(b, 0x80, 0x00004550);
  Put16(b, 0x84, plus ? 0x8664 : 0x14C);
  Put16(b, 0x86, 1);
  const uint32_t optionalSize = plus ? 240 : 224;
  Put16(b, 0x94, optionalSize);
  const size_t optional = 0x98;
  Put16(b, optional, plus ? 0x20B : 0x10B);
  // PE32+ has wider fields, so its directories start 16 bytes later. The number of directories is
  // the 4-byte field just before them.
  const size_t directories = optional + (plus ? 112 : 96);
  Put32(b, directories - 4, 16);
  const size_t section = optional + optionalSize;

  Bytes tree(kVersionAt, 0);
  // Three levels: type, name, language. Each directory has its count of numbered entries at offset
  // 14 and its entry at offset 16. A set high bit means another directory, so 0x80000018 leads to
  // the one at 0x18; the plain 0x48 leads to the data entry.
  Put16(tree, 14, 1);
  Put32(tree, 16, type);
  Put32(tree, 20, 0x80000018);
  Put16(tree, 0x18 + 14, 1);
  Put32(tree, 0x18 + 16, 1);
  Put32(tree, 0x18 + 20, 0x80000030);
  Put16(tree, 0x30 + 14, 1);
  Put32(tree, 0x30 + 16, 0x409);
  Put32(tree, 0x30 + 20, 0x48);
  // An address in memory, not an offset in the tree: 0x1000 + 0x58 = 0x1058, found in the file at
  // 0x258.
  Put32(tree, 0x48, kSectionRva + kVersionAt);
  Put32(tree, 0x4C, static_cast<uint32_t>(resource.size()));
  tree.insert(tree.end(), resource.begin(), resource.end());
  Pad4(tree);

  // The resource directory is number 2, at 8 bytes per directory.
  Put32(b, directories + 2 * 8, kSectionRva);
  Put32(b, directories + 2 * 8 + 4, static_cast<uint32_t>(tree.size()));
  std::copy_n(".rsrc", 5, b.begin() + section);
  Put32(b, section + 8, static_cast<uint32_t>(tree.size()));
  Put32(b, section + 12, kSectionRva);
  Put32(b, section + 16, static_cast<uint32_t>(tree.size()));
  Put32(b, section + 20, kSectionAt);
  b.insert(b.end(), tree.begin(), tree.end());
  return b;
}

TEST(SkinLibraryMarkTest, FindsTheMarkOnlyWhereTheLibraryCarriesIt) {
  const Bytes table = Block(u"040904B0", 1, {}, 0, {String(kName, kValue)});
  Bytes wrongTable = MarkedVersion();
  wrongTable[6] = 'W';  // VS_VERSION_INFO's key
  // The mark counts only as a name and value pair in a table of StringFileInfo, in a resource of
  // the version type. A child of length 0 must end the walk, since stepping on by its length would
  // stay in place forever.
  const struct {
    const char* name;
    Bytes file;
    bool marked;
  } cases[] = {
      {"PE32", Image(MarkedVersion()), true},
      {"PE32+", Image(MarkedVersion(), true), true},
      {"in a second table, after other strings",
       Image(VersionInfo(
           {Block(u"080404B0", 1, {}, 0, {String(u"ProductName", u"其他")}),
            Block(u"040904B0", 1, {}, 0, {String(u"Comments", u"x"), String(kName, kValue)})})),
       true},
      {"value length counted in bytes",
       Image(VersionInfo({Block(u"040904B0", 1, {}, 0, {String(kName, kValue, true)})})), true},
      {"another value",
       Image(VersionInfo({Block(u"040904B0", 1, {}, 0, {String(kName, kValue + u"!")})})), false},
      {"the value under another name",
       Image(VersionInfo({Block(u"040904B0", 1, {}, 0, {String(u"Comments", kValue)})})), false},
      {"the mark as a table's name", Image(VersionInfo({Block(kName, 1, {}, 0, {})})), false},
      {"outside StringFileInfo",
       Image(Block(u"VS_VERSION_INFO", 0, {}, 0, {Block(u"VarFileInfo", 1, {}, 0, {table})})),
       false},
      {"not a version resource", Image(wrongTable), false},
      {"the same bytes as another type of resource", Image(MarkedVersion(), false, 10), false},
      {"a child longer than its parent",
       Image(VersionInfo({Block(u"040904B0", 1, {}, 0, {Bytes{0xFF, 0x7F, 0, 0, 1, 0}})})), false},
      {"a child of length 0",
       Image(VersionInfo({Block(u"040904B0", 1, {}, 0, {Bytes{0, 0, 0, 0, 1, 0}})})), false},
      {"empty", {}, false},
      {"MZ only", {'M', 'Z'}, false},
      {"text", Bytes(300, 'x'), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CarriesSkinLibraryMark(c.file), c.marked) << c.name;
  }
}

// Every header field that points somewhere, pointed outside the file or
// made huge; and the file cut short anywhere before the mark's end.
TEST(SkinLibraryMarkTest, DamagedOrTruncatedFilesAreNotMarkedAndReadSafely) {
  const Bytes good = Image(MarkedVersion());
  // The undamaged image must be accepted first; otherwise the refusals below would prove nothing.
  ASSERT_TRUE(CarriesSkinLibraryMark(good));
  const size_t directories = 0x98 + 96;
  // Each entry overwrites one field of a PE32 image. Values such as 0xFFFFFFF0 lie near the top of
  // 32 bits: adding 0x58 wraps to 0x48, which would pass a careless range check. A directory count
  // of 2 leaves out number 2, the resources.
  const struct {
    const char* name;
    size_t at;
    int width;
    uint32_t value;
  } fields[] = {
      {"PE header offset", 0x3C, 4, 0xFFFFFFF0},
      {"PE header offset past the end", 0x3C, 4, 0x10000},
      {"section count", 0x86, 2, 0xFFFF},
      {"no section", 0x86, 2, 0},
      {"optional header size", 0x94, 2, 0xFFFF},
      {"optional header magic", 0x98, 2, 0x107},
      {"directory count", directories - 4, 4, 2},
      {"resource address", directories + 16, 4, 0xFFFFFFF0},
      {"resource size", directories + 20, 4, 0xFFFFFFF0},
      {"section's raw size", 0x98 + 224 + 16, 4, 0xFFFFFFF0},
      {"section's raw offset", 0x98 + 224 + 20, 4, 0xFFFFFFF0},
      {"no type entries", kSectionAt + 14, 2, 0},
      {"type directory offset", kSectionAt + 20, 4, 0xFFFFFFFF},
      {"name directory offset", kSectionAt + 0x18 + 20, 4, 0x8FFFFFF0},
      {"data entry offset", kSectionAt + 0x30 + 20, 4, 0x7FFFFFF0},
      {"data entry flagged as a directory", kSectionAt + 0x30 + 20, 4, 0x80000030},
      {"resource data address", kSectionAt + 0x48, 4, 0xFFFFFFF0},
      {"resource data size", kSectionAt + 0x4C, 4, 0xFFFFFFF0},
      {"version block length", kSectionAt + kVersionAt, 2, 0xFFFF},
  };
  for (const auto& f : fields) {
    Bytes damaged = good;
    (f.width == 2 ? Put16 : Put32)(damaged, f.at, f.value);
    EXPECT_FALSE(CarriesSkinLibraryMark(damaged)) << f.name;
  }
  // Cut anywhere inside the version resource, or before it.
  const size_t versionEnd = kSectionAt + kVersionAt + MarkedVersion().size();
  // Stops before versionEnd itself, because from there on the whole resource is present and only
  // padding can be missing.
  for (size_t length = 0; length < versionEnd; ++length) {
    ASSERT_FALSE(CarriesSkinLibraryMark(std::span(good).first(length))) << length;
  }
  // Bytes changed at random: any answer, but no read outside the file
  // (the asan tier runs this too).
  std::mt19937 random(30);
  for (int round = 0; round < 5000; ++round) {
    Bytes damaged = good;
    for (int n = 0; n < 4; ++n) damaged[random() % damaged.size()] = random() & 0xFF;
    // The result is dropped because a change may hit a byte that does not matter and leave the
    // mark in place.
    CarriesSkinLibraryMark(damaged);
  }
}

// Tags as Windows sets them (winnt.h): only those that lead to another file
// are links; a synced, compressed or deduplicated file is read as any file.
TEST(SkinLibraryMarkTest, OnlyReparseTagsThatLeadElsewhereAreLinks) {
  // Bit 0x20000000 marks a name surrogate, so even the unknown 0xA0000FFF is a link. The app
  // execution alias 0x8000001B lacks that bit and is still a link, so the bit alone does not
  // decide.
  const struct {
    const char* name;
    uint32_t tag;
    bool link;
  } cases[] = {
      {"symbolic link", 0xA000000C, true},
      {"mount point or junction", 0xA0000003, true},
      {"WSL symbolic link", 0xA000001D, true},
      {"an unknown name surrogate", 0xA0000FFF, true},
      {"app execution alias", 0x8000001B, true},
      {"cloud placeholder", 0x9000001A, false},
      {"cloud placeholder, first kind", 0x9000101A, false},
      {"cloud placeholder, last kind", 0x9000F01A, false},
      {"WOF (compact /exe)", 0x80000017, false},
      {"deduplicated", 0x80000013, false},
      {"an unknown tag", 0x8000ABCD, false},
      {"an unknown tag without the Microsoft bit", 0x00001234, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsLinkReparseTag(c.tag), c.link) << c.name;
}

TEST(SkinLibraryMarkTest, ACutShortCopyIsAStrictNonEmptyPrefixOfTheImage) {
  const Bytes image = Image(MarkedVersion());
  // As long as the "half" case but with one bit flipped, so comparing lengths alone cannot give
  // the right answer.
  Bytes changed(image.begin(), image.begin() + image.size() / 2);
  changed[0x10] ^= 1;
  // Here the image is a prefix of the file, the reverse of a cut-short copy, and the answer must
  // be no.
  Bytes longer = image;
  longer.push_back(0);
  const struct {
    const char* name;
    Bytes file;
    bool cutShort;
  } cases[] = {
      {"one byte", Bytes(image.begin(), image.begin() + 1), true},
      {"half", Bytes(image.begin(), image.begin() + image.size() / 2), true},
      {"all but one byte", Bytes(image.begin(), image.end() - 1), true},
      {"empty", {}, false},
      {"the whole image", image, false},
      {"the image and more", longer, false},
      {"half, one byte changed", changed, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsCutShortImage(c.file, image), c.cutShort) << c.name;
}

}  // namespace
}  // namespace ravelin
