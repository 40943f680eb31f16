#include "skin/skin_format.h"

#include <cstring>

namespace skin {
namespace {

constexpr std::string_view kRoleNames[kRoleCount] = {
    "frame",        "frame.edge",      "caption.top",     "caption.bottom", "caption.text",
    "inactive.top", "inactive.bottom", "inactive.text",   "caption.hot",    "caption.pressed",
    "close.hot",    "caption.glyph",   "window",          "text",           "face.top",
    "face.bottom",  "face.hot.top",    "face.hot.bottom", "face.pressed",   "face.border",
    "face.text",    "disabled.text",   "focus",           "edit.border",    "edit.border.hot",
    "check.back",   "check.mark",      "tab.face",        "tab.border",     "tab.text",
    "group.border", "group.text",      "slider.track",    "slider.thumb",
};

// Section tags, as the four bytes appear in the file.
constexpr char kTagName[4] = {'N', 'A', 'M', 'E'};
constexpr char kTagColors[4] = {'C', 'O', 'L', 'R'};
constexpr char kTagMetrics[4] = {'M', 'E', 'T', 'R'};
constexpr char kTagTile[4] = {'T', 'I', 'L', 'E'};
constexpr size_t kMetricsBytes = 4;
constexpr size_t kMinSections = 3, kMaxSections = 4;

uint16_t Read16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool NameIsValid(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

bool MetricsAreValid(const Metrics& m) {
  return m.captionButtonWidth >= kMinCaptionButtonWidth &&
         m.captionButtonWidth <= kMaxCaptionButtonWidth && m.cornerRadius <= kMaxCornerRadius &&
         (m.flags & ~kKnownFlags) == 0;
}

ParseError ReadColors(const uint8_t* p, size_t size, Skin& skin) {
  if (size != kRoleCount * 4) return ParseError::kBadColors;
  bool seen[kRoleCount] = {};
  for (size_t i = 0; i < kRoleCount; ++i, p += 4) {
    if (p[0] >= kRoleCount || seen[p[0]]) return ParseError::kBadColors;
    seen[p[0]] = true;
    skin.colors[p[0]] = Rgb{p[1], p[2], p[3]};
  }
  return ParseError::kNone;  // kRoleCount distinct ids below kRoleCount: all present
}

ParseError ReadTile(const uint8_t* p, size_t size, Skin& skin) {
  if (size < 4) return ParseError::kBadTile;
  int w = Read16(p), h = Read16(p + 2);
  if (w < 1 || h < 1 || w > kMaxTileSide || h > kMaxTileSide) return ParseError::kBadTile;
  if (size != 4 + static_cast<size_t>(w) * h * 3) return ParseError::kBadTile;
  skin.tile.width = w;
  skin.tile.height = h;
  std::memcpy(skin.tile.rgb.data(), p + 4, size - 4);
  return ParseError::kNone;
}

}  // namespace

bool Skin::SetName(std::string_view text) {
  if (!NameIsValid(text)) return false;
  name.fill(0);
  std::memcpy(name.data(), text.data(), text.size());
  return true;
}

std::string_view RoleName(Role role) {
  size_t i = static_cast<size_t>(role);
  return i < kRoleCount ? kRoleNames[i] : std::string_view();
}

std::string_view ParseErrorName(ParseError error) {
  switch (error) {
    case ParseError::kNone:
      return "none";
    case ParseError::kNullData:
      return "null data";
    case ParseError::kTooLarge:
      return "too large";
    case ParseError::kTruncated:
      return "truncated";
    case ParseError::kBadMagic:
      return "bad magic";
    case ParseError::kBadVersion:
      return "bad version";
    case ParseError::kLengthMismatch:
      return "length mismatch";
    case ParseError::kBadSectionCount:
      return "bad section count";
    case ParseError::kUnknownSection:
      return "unknown section";
    case ParseError::kDuplicateSection:
      return "duplicate section";
    case ParseError::kMissingSection:
      return "missing section";
    case ParseError::kBadName:
      return "bad name";
    case ParseError::kBadColors:
      return "bad colours";
    case ParseError::kBadMetrics:
      return "bad metrics";
    case ParseError::kBadTile:
      return "bad tile";
    case ParseError::kTrailingBytes:
      return "trailing bytes";
  }
  return "?";
}

ParseResult ParseSkin(const void* data, long long length) {
  ParseResult result;
  auto fail = [&result](ParseError e) {
    result.error = e;
    result.skin = Skin{};
    return result;
  };
  if (data == nullptr || length < 0) return fail(ParseError::kNullData);
  if (static_cast<unsigned long long>(length) > kMaxSkinBytes) return fail(ParseError::kTooLarge);
  const auto* bytes = static_cast<const uint8_t*>(data);
  const size_t size = static_cast<size_t>(length);
  if (size < kHeaderBytes) return fail(ParseError::kTruncated);
  if (std::memcmp(bytes, kMagic, 4) != 0) return fail(ParseError::kBadMagic);
  if (Read16(bytes + 4) != kVersion) return fail(ParseError::kBadVersion);
  const size_t sections = Read16(bytes + 6);
  if (Read32(bytes + 8) != size) return fail(ParseError::kLengthMismatch);
  if (sections < kMinSections || sections > kMaxSections) return fail(ParseError::kBadSectionCount);

  bool haveName = false, haveColors = false, haveMetrics = false, haveTile = false;
  size_t at = kHeaderBytes;
  for (size_t s = 0; s < sections; ++s) {
    if (size - at < kSectionHeaderBytes) return fail(ParseError::kTruncated);
    const uint8_t* tag = bytes + at;
    const size_t bodySize = Read32(bytes + at + 4);
    at += kSectionHeaderBytes;
    if (bodySize > size - at) return fail(ParseError::kTruncated);
    const uint8_t* body = bytes + at;
    at += bodySize;
    auto once = [&](bool& have) {
      if (have) return false;
      have = true;
      return true;
    };
    if (std::memcmp(tag, kTagName, 4) == 0) {
      if (!once(haveName)) return fail(ParseError::kDuplicateSection);
      if (!result.skin.SetName({reinterpret_cast<const char*>(body), bodySize}))
        return fail(ParseError::kBadName);
    } else if (std::memcmp(tag, kTagColors, 4) == 0) {
      if (!once(haveColors)) return fail(ParseError::kDuplicateSection);
      if (ParseError e = ReadColors(body, bodySize, result.skin); e != ParseError::kNone)
        return fail(e);
    } else if (std::memcmp(tag, kTagMetrics, 4) == 0) {
      if (!once(haveMetrics)) return fail(ParseError::kDuplicateSection);
      if (bodySize != kMetricsBytes || body[3] != 0) return fail(ParseError::kBadMetrics);
      result.skin.metrics = Metrics{body[0], body[1], body[2]};
      if (!MetricsAreValid(result.skin.metrics)) return fail(ParseError::kBadMetrics);
    } else if (std::memcmp(tag, kTagTile, 4) == 0) {
      if (!once(haveTile)) return fail(ParseError::kDuplicateSection);
      if (ParseError e = ReadTile(body, bodySize, result.skin); e != ParseError::kNone)
        return fail(e);
    } else {
      return fail(ParseError::kUnknownSection);
    }
  }
  if (at != size) return fail(ParseError::kTrailingBytes);
  if (!haveName || !haveColors || !haveMetrics) return fail(ParseError::kMissingSection);
  return result;
}

}  // namespace skin
