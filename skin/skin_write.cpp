// Writing skins: for the generator and the tests, not the library.
#include <cstring>

#include "skin/skin_format.h"

namespace skin {
namespace {

// Turns a Skin into its binary form: a twelve-byte header (magic, version, section count, total
// length), then tagged sections for name, colours, metrics and, when the tile has a width, the
// tile. Put16 and Put32 write integers low byte first.
constexpr char kTagName[4] = {'N', 'A', 'M', 'E'};
constexpr char kTagColors[4] = {'C', 'O', 'L', 'R'};
constexpr char kTagMetrics[4] = {'M', 'E', 'T', 'R'};
constexpr char kTagTile[4] = {'T', 'I', 'L', 'E'};

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// The length counts the body alone, not the eight bytes of tag and length before it.
void PutSection(std::vector<uint8_t>& out, const char (&tag)[4], const std::vector<uint8_t>& body) {
  out.insert(out.end(), tag, tag + 4);
  Put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

std::vector<uint8_t> SerializeSkin(const Skin& skin) {
  const bool tile = skin.tile.width > 0;
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  Put16(out, kVersion);
  // Must equal the number of PutSection calls below: three fixed ones, plus the tile if there is
  // one.
  Put16(out, tile ? 4 : 3);
  Put32(out, 0);  // the total length, filled in at the end

  const std::string_view name = skin.Name();
  PutSection(out, kTagName, std::vector<uint8_t>(name.begin(), name.end()));
  std::vector<uint8_t> colors;
  for (size_t i = 0; i < kRoleCount; ++i) {
    colors.insert(colors.end(),
                  {static_cast<uint8_t>(i), skin.colors[i].r, skin.colors[i].g, skin.colors[i].b});
  }
  PutSection(out, kTagColors, colors);
  PutSection(out, kTagMetrics,
             {skin.metrics.captionButtonWidth, skin.metrics.cornerRadius, skin.metrics.flags, 0});
  if (tile) {
    std::vector<uint8_t> body;
    Put16(body, static_cast<uint32_t>(skin.tile.width));
    Put16(body, static_cast<uint32_t>(skin.tile.height));
    // The tile's rgb must hold at least bytes() bytes; extra ones are not written.
    body.insert(body.end(), skin.tile.rgb.begin(), skin.tile.rgb.begin() + skin.tile.bytes());
    PutSection(out, kTagTile, body);
  }
  const uint32_t total = static_cast<uint32_t>(out.size());
  // The length sits at byte 8, after magic, version and count. A total of 300 is stored as 44, 1,
  // 0, 0.
  for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<uint8_t>(total >> (8 * i));
  return out;
}

}  // namespace skin
