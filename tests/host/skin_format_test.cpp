/*
 * Checks the binary skin format from three sides: the built-in skins must parse and serialize back
 * to the same bytes, hand-made defects must each give their own error, and random edits must be
 * either refused or reproduced exactly. Most tests copy a built-in skin into a vector, change
 * bytes in it and pass it to the parser. An edit that changes the length must also rewrite the
 * total in the header, or the length check answers before the check under test. The last test
 * covers the text form that compiles into a skin.
 */
#include "skin/skin_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <set>

#include "skin/skin_catalog.h"
#include "skin/skin_source.h"

namespace skin {
namespace {

// Returns a copy the caller owns, so tests can edit it without touching the catalog.
std::vector<uint8_t> BuiltIn(int number) {
  auto bytes = ravelin::BuiltInSkin(number);
  return {bytes.begin(), bytes.end()};
}

ParseResult Parse(const std::vector<uint8_t>& bytes) {
  return ParseSkin(bytes.data(), static_cast<long long>(bytes.size()));
}

// Offset of a section's 8-byte header in a serialized skin.
size_t SectionAt(const std::vector<uint8_t>& bytes, const char* tag) {
  // Walks from section to section: a 4-byte tag, a 4-byte little-endian size, then that many
  // bytes. A size of 10 puts the next header 18 bytes on. The loop condition keeps the whole
  // 8-byte header inside the data before it is read.
  size_t at = kHeaderBytes;
  while (at + 8 <= bytes.size()) {
    if (std::memcmp(&bytes[at], tag, 4) == 0) return at;
    uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | bytes[at + 7] << 24;
    at += 8 + size;
  }
  // A missing tag marks the test as failed but does not stop it; the caller goes on with offset 0,
  // which lies in the file header.
  ADD_FAILURE() << "no section " << tag;
  return 0;
}

// Writes the vector's present size into header bytes 8 to 11, lowest byte first: 300 bytes become
// 2C 01 00 00. Call it after the last change of length, and only with at least 12 bytes in the
// vector.
void SetTotal(std::vector<uint8_t>& b) {
  uint32_t n = static_cast<uint32_t>(b.size());
  for (int i = 0; i < 4; ++i) b[8 + i] = static_cast<uint8_t>(n >> (8 * i));
}

TEST(SkinCatalogTest, HoldsThirtyThreeDistinctValidSkinsAndNothingElse) {
  std::set<std::string> names;
  std::set<std::vector<uint8_t>> palettes;
  size_t total = 0;
  for (int n = 1; n <= ravelin::kBuiltInSkinCount; ++n) {
    auto bytes = BuiltIn(n);
    // Asserted first because memcmp reads four bytes, which an empty skin would not have.
    ASSERT_GE(bytes.size(), 4u) << n;
    EXPECT_EQ(0, std::memcmp(bytes.data(), ".SHE", 4)) << n;
    ParseResult r = Parse(bytes);
    ASSERT_TRUE(r.ok()) << "skin " << n << ": " << ParseErrorName(r.error);
    // Equality of bytes, not just of fields: a built-in skin must be stored in exactly the form
    // the serializer writes.
    EXPECT_EQ(SerializeSkin(r.skin), bytes) << n;
    names.insert(std::string(r.skin.Name()));
    std::vector<uint8_t> palette;
    // Flattens the colours to three bytes per role, so two skins with the same colours collide in
    // the set even if their names or textures differ.
    for (Rgb c : r.skin.colors) palette.insert(palette.end(), {c.r, c.g, c.b});
    palettes.insert(palette);
    total += bytes.size();
  }
  // A repeated name or palette would leave a set smaller than 33. The number is written out, so a
  // changed catalog size has to be changed here as well.
  EXPECT_EQ(names.size(), 33u);
  EXPECT_EQ(palettes.size(), 33u);
  EXPECT_LE(total, 600u * 1024);
  EXPECT_EQ(Parse(BuiltIn(ravelin::kStartupSkin)).skin.Name(), "Jade");
  // Numbers run from 1 to 33, and anything else gives an empty result. That includes INT32_MIN,
  // where number - 1 would overflow.
  for (int n : {0, -1, 34, 1000, INT32_MIN, INT32_MAX})
    EXPECT_TRUE(ravelin::BuiltInSkin(n).empty()) << n;
}

TEST(SkinFormatTest, RejectsBrokenSkins) {
  const std::vector<uint8_t> good = BuiltIn(5);  // has a texture: every section present
  ASSERT_TRUE(Parse(good).ok());
  using Edit = std::function<void(std::vector<uint8_t>&)>;
  // Offsets are looked up in the untouched skin, not in the copy being edited. They fit the copy
  // only as long as nothing before the section has been moved.
  auto at = [&good](const char* tag) { return SectionAt(good, tag); };
  const struct {
    const char* what;
    Edit edit;
    ParseError expected;
  } cases[] = {
      {"empty", [](auto& b) { b.clear(); }, ParseError::kTruncated},
      {"header cut short", [](auto& b) { b.resize(11); }, ParseError::kTruncated},
      {"wrong magic", [](auto& b) { b[1] = 'S' + 1; }, ParseError::kBadMagic},
      {"lower-case magic", [](auto& b) { b[3] = 'e'; }, ParseError::kBadMagic},
      {"version 0", [](auto& b) { b[4] = 0; }, ParseError::kBadVersion},
      {"version 2", [](auto& b) { b[4] = 2; }, ParseError::kBadVersion},
      {"one byte cut off", [](auto& b) { b.pop_back(); }, ParseError::kLengthMismatch},
      {"one byte appended", [](auto& b) { b.push_back(0); }, ParseError::kLengthMismatch},
      {"header length too big", [](auto& b) { b[8] += 1; }, ParseError::kLengthMismatch},
      {"appended byte counted",
       [](auto& b) {
         // With the new byte counted in the total the length check passes, and the parser gets as
         // far as finding data after the last section.
         b.push_back(0);
         SetTotal(b);
       },
       ParseError::kTrailingBytes},
      {"truncated and recounted",
       [](auto& b) {
         // The recount makes the total true again, so what fails is a section whose size reaches
         // past the end.
         b.resize(b.size() - 10);
         SetTotal(b);
       },
       ParseError::kTruncated},
      {"no sections", [](auto& b) { b[6] = 0; }, ParseError::kBadSectionCount},
      {"too many sections", [](auto& b) { b[6] = 9; }, ParseError::kBadSectionCount},
      {"section count low", [](auto& b) { b[6] = 3; }, ParseError::kTrailingBytes},
      {"section size huge", [&](auto& b) { b[at("NAME") + 7] = 0xFF; }, ParseError::kTruncated},
      {"section size 4 GiB - 1", [&](auto& b) { std::memset(&b[at("COLR") + 4], 0xFF, 4); },
       ParseError::kTruncated},
      {"unknown tag", [&](auto& b) { b[at("METR")] = 'X'; }, ParseError::kUnknownSection},
      {"duplicate tag", [&](auto& b) { std::memcpy(&b[at("TILE")], "NAME", 4); },
       ParseError::kDuplicateSection},
      {"empty name",
       [&](auto& b) {
         // Takes the length from the low byte of the size field, which is enough for a name under
         // 256 bytes. Text, size and total all have to change together, so that the empty name is
         // the only defect left.
         size_t n = at("NAME"), len = b[n + 4];
         b.erase(b.begin() + n + 8, b.begin() + n + 8 + len);
         b[n + 4] = 0;
         SetTotal(b);
       },
       ParseError::kBadName},
      {"control character in name", [&](auto& b) { b[at("NAME") + 8] = '\n'; },
       ParseError::kBadName},
      {"role out of range", [&](auto& b) { b[at("COLR") + 8] = kRoleCount; },
       ParseError::kBadColors},
      {"role repeated", [&](auto& b) { b[at("COLR") + 12] = b[at("COLR") + 8]; },
       ParseError::kBadColors},
      {"colour table short",
       [&](auto& b) {
         // Drops the first 4-byte entry, whose first byte is the role number. Only the low byte of
         // the size is lowered, which is right while it is at least 4, since nothing is borrowed
         // from the next byte.
         size_t c = at("COLR");
         b.erase(b.begin() + c + 8, b.begin() + c + 12);
         b[c + 4] -= 4;
         SetTotal(b);
       },
       ParseError::kBadColors},
      {"button width 15", [&](auto& b) { b[at("METR") + 8] = 15; }, ParseError::kBadMetrics},
      {"button width 41", [&](auto& b) { b[at("METR") + 8] = 41; }, ParseError::kBadMetrics},
      {"corner 11", [&](auto& b) { b[at("METR") + 9] = 11; }, ParseError::kBadMetrics},
      {"unknown flag", [&](auto& b) { b[at("METR") + 10] |= 0x80; }, ParseError::kBadMetrics},
      {"reserved metric byte", [&](auto& b) { b[at("METR") + 11] = 1; }, ParseError::kBadMetrics},
      {"tile width 0", [&](auto& b) { b[at("TILE") + 8] = 0; }, ParseError::kBadTile},
      {"tile 65 wide", [&](auto& b) { b[at("TILE") + 8] = 65; }, ParseError::kBadTile},
      {"tile pixels short", [&](auto& b) { b[at("TILE") + 10] += 1; }, ParseError::kBadTile},
      {"missing colours",
       [&](auto& b) {
         // turn the colour section into a second tile-less skin: drop it
         size_t c = at("COLR");
         // Removes the 8-byte section header together with its whole table. The section count must
         // go down too, or the parser would look for a section that is no longer there.
         b.erase(b.begin() + c, b.begin() + c + 8 + kRoleCount * 4);
         b[6] -= 1;
         SetTotal(b);
       },
       ParseError::kMissingSection},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case. In the "empty" case clear() keeps the buffer, so the pointer is
    // not null and the answer is kTruncated; a null pointer with length 0 is kNullData instead.
    std::vector<uint8_t> bytes = good;
    c.edit(bytes);
    ParseResult r = Parse(bytes);
    EXPECT_EQ(r.error, c.expected) << c.what << ": got " << ParseErrorName(r.error);
    // A failed parse hands back a default skin, with nothing left in it from the sections read
    // before the error.
    EXPECT_EQ(r.skin, Skin{}) << c.what;
  }
}

TEST(SkinFormatTest, RejectsNullNegativeAndOversizedInput) {
  const auto good = BuiltIn(24);
  EXPECT_EQ(ParseSkin(nullptr, static_cast<long long>(good.size())).error, ParseError::kNullData);
  EXPECT_EQ(ParseSkin(nullptr, 0).error, ParseError::kNullData);
  EXPECT_EQ(ParseSkin(good.data(), -1).error, ParseError::kNullData);
  EXPECT_EQ(ParseSkin(good.data(), INT32_MIN).error, ParseError::kNullData);
  // The skin's own total does not match this size either, so kTooLarge also shows that the size
  // limit is checked before the length.
  std::vector<uint8_t> big(kMaxSkinBytes + 1, 0);
  std::memcpy(big.data(), good.data(), good.size());
  EXPECT_EQ(Parse(big).error, ParseError::kTooLarge);
  // A length smaller than the data is a length mismatch, never a read past it.
  EXPECT_EQ(ParseSkin(good.data(), static_cast<long long>(good.size()) - 1).error,
            ParseError::kLengthMismatch);
}

// A seeded mutator over the built-in skins: byte flips, size-field edits,
// cuts and insertions. The parser must never crash or read out of bounds
// (the sanitizer build watches), and whatever it accepts must be whole.
TEST(SkinFormatTest, SurvivesRandomMutations) {
  // The seed is fixed and the engine's sequence is set by the C++ standard, so a failing input
  // comes up again on the next run.
  std::mt19937 random(20261212);
  constexpr int kInputs = 20000;
  int accepted = 0;
  for (int i = 0; i < kInputs; ++i) {
    std::vector<uint8_t> b = BuiltIn(1 + static_cast<int>(random() % ravelin::kBuiltInSkinCount));
    const int edits = 1 + static_cast<int>(random() % 4);
    // A cut at position 0 empties the vector; the loop must stop then, because random() % 0 is
    // undefined.
    for (int e = 0; e < edits && !b.empty(); ++e) {
      size_t pos = random() % b.size();
      switch (random() % 6) {
        case 0:
          b[pos] ^= static_cast<uint8_t>(1u << (random() % 8));
          break;
        case 1:
          b[pos] = static_cast<uint8_t>(random());
          break;
        case 2:
          b.resize(pos);
          break;
        case 3:
          b.insert(b.begin() + pos, static_cast<uint8_t>(random()));
          break;
        case 4:
          // Overwrites four bytes, if that many remain, with values at the edges of 32-bit
          // arithmetic. As a section size, 0xFFFFFFFF plus the 8 header bytes wraps to 7 in 32
          // bits and would look small.
          if (pos + 4 <= b.size()) {
            const uint32_t extremes[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF};
            uint32_t v = extremes[random() % 6];
            for (int k = 0; k < 4; ++k) b[pos + k] = static_cast<uint8_t>(v >> (8 * k));
          }
          break;
        case 5:
          // Without a recount, cuts and insertions would stop at the length check and leave the
          // section code untried.
          if (b.size() >= kHeaderBytes) SetTotal(b);  // keep the length honest
          break;
      }
    }
    ParseResult r = ParseSkin(b.empty() ? nullptr : b.data(), static_cast<long long>(b.size()));
    if (r.ok()) {
      ++accepted;
      // Only values can change in an accepted skin: it writes back the same bytes.
      EXPECT_EQ(SerializeSkin(r.skin), b);
    }
  }
  // Some mutations (a colour byte, a name letter) leave a valid skin.
  EXPECT_GT(accepted, 0);
  // The two bounds together fail a parser that refuses everything or accepts everything.
  EXPECT_LT(accepted, kInputs);
}

TEST(SkinSourceTest, CompilesAndExplainsMistakes) {
  const std::string base = "name = Test\naccent = #336699\nwindow = #EEEEEE\nface = #DDDDDD\n";
  std::string error;
  auto s =
      CompileSkinSource(base + "# a comment\ncaption.text = #FF0000\ntexture = dots\n", &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->Name(), "Test");
  EXPECT_EQ(s->color(Role::kCaptionText), (Rgb{255, 0, 0}));
  EXPECT_EQ(s->color(Role::kWindow), (Rgb{0xEE, 0xEE, 0xEE}));
  EXPECT_GT(s->tile.width, 0);

  // A missing key is reported without a line number, since no line is at fault.
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {"accent = #336699\nwindow = #EEEEEE\nface = #DDDDDD\n", "missing name"},
      {"name = T\nwindow = #EEEEEE\nface = #DDDDDD\n", "missing accent"},
      {base + "focus = 336699\n", "line 5: focus is not #RRGGBB"},
      {base + "colour = #000000\n", "line 5: unknown key colour"},
      {base + "name = Again\n", "line 5: repeated key name"},
      {base + "corner = 12\n", "line 5: corner is 0..10"},
      {base + "texture = marble\n", "line 5: unknown texture marble"},
      {base + "just words\n", "line 5: expected key = value"},
  };
  for (const auto& c : cases) {
    // Cleared so that a message from the case before cannot satisfy the search below.
    error.clear();
    EXPECT_FALSE(CompileSkinSource(c.text, &error)) << c.expected;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
  }
}

}  // namespace
}  // namespace skin
