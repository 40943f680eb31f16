// The ".SHE" skin format: what the theming engine draws with. Portable (no
// Win32) so the parser is tested and fuzzed on the host. Layout: FORMAT.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace skin {

inline constexpr char kMagic[4] = {'.', 'S', 'H', 'E'};
inline constexpr uint16_t kVersion = 1;
inline constexpr size_t kHeaderBytes = 12;
inline constexpr size_t kSectionHeaderBytes = 8;
// Far above any real skin; a bigger length is refused before it is read.
inline constexpr size_t kMaxSkinBytes = 64 * 1024;
inline constexpr size_t kMaxNameBytes = 48;
inline constexpr int kMaxTileSide = 64;

// What each colour of a skin paints. The numbers are the role ids stored in
// the file; append only.
enum class Role : uint8_t {
  kFrame,       // the window frame around the client area
  kFrameEdge,   // its outer one-pixel line
  kCaptionTop,  // caption gradient of the active window
  kCaptionBottom,
  kCaptionText,
  kInactiveTop,  // caption gradient of an inactive window
  kInactiveBottom,
  kInactiveText,
  kCaptionButtonHot,  // minimize/maximize under the mouse
  kCaptionButtonPressed,
  kCloseHot,      // close under the mouse or pressed
  kCaptionGlyph,  // the signs drawn on the caption buttons
  kWindow,        // window, dialog and tab page background
  kText,          // text on that background
  kFaceTop,       // button face gradient
  kFaceBottom,
  kFaceHotTop,
  kFaceHotBottom,
  kFacePressed,
  kFaceBorder,
  kFaceText,
  kDisabledText,
  kFocus,          // focus marks and default-button ring
  kEditBorder,     // edit, list and drop-down borders
  kEditBorderHot,  // the same under the mouse or with the focus
  kCheckBack,      // inside of check boxes and radio buttons
  kCheckMark,
  kTabFace,  // unselected tabs
  kTabBorder,
  kTabText,
  kGroupBorder,
  kGroupText,
  kSliderTrack,
  kSliderThumb,
  kCount
};
inline constexpr size_t kRoleCount = static_cast<size_t>(Role::kCount);

// The name of a role in skin sources and documents ("caption.top").
std::string_view RoleName(Role role);

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr uint8_t kFlagGlossFaces = 1;  // two-tone button faces
inline constexpr uint8_t kFlagRoundCaptionButtons = 2;
inline constexpr uint8_t kKnownFlags = kFlagGlossFaces | kFlagRoundCaptionButtons;

struct Metrics {
  uint8_t captionButtonWidth = 24;  // 16..40 pixels
  uint8_t cornerRadius = 3;         // 0..10 pixels, buttons and tabs
  uint8_t flags = 0;
  friend bool operator==(const Metrics&, const Metrics&) = default;
};
inline constexpr int kMinCaptionButtonWidth = 16, kMaxCaptionButtonWidth = 40;
inline constexpr int kMaxCornerRadius = 10;

// An optional background texture, tiled; rows top down, 3 bytes R,G,B a
// pixel. Fixed storage: the library parses without allocating.
struct Tile {
  int width = 0, height = 0;
  std::array<uint8_t, kMaxTileSide * kMaxTileSide * 3> rgb{};
  size_t bytes() const { return static_cast<size_t>(width) * height * 3; }
  friend bool operator==(const Tile&, const Tile&) = default;
};

struct Skin {
  std::array<char, kMaxNameBytes + 1> name{};  // UTF-8, NUL-terminated
  std::array<Rgb, kRoleCount> colors{};
  Metrics metrics;
  Tile tile;

  std::string_view Name() const { return name.data(); }
  // False for a name the format does not allow (empty, too long, control characters).
  bool SetName(std::string_view text);
  Rgb color(Role role) const { return colors[static_cast<size_t>(role)]; }
  Rgb& color(Role role) { return colors[static_cast<size_t>(role)]; }
  friend bool operator==(const Skin&, const Skin&) = default;
};

enum class ParseError {
  kNone,
  kNullData,   // no data, or a negative length
  kTooLarge,   // longer than kMaxSkinBytes
  kTruncated,  // shorter than the header or than a section says
  kBadMagic,
  kBadVersion,
  kLengthMismatch,  // the header's length is not the length given
  kBadSectionCount,
  kUnknownSection,
  kDuplicateSection,
  kMissingSection,
  kBadName,
  kBadColors,  // wrong size, unknown, repeated or missing role
  kBadMetrics,
  kBadTile,
  kTrailingBytes,
};
std::string_view ParseErrorName(ParseError error);

struct ParseResult {
  ParseError error = ParseError::kNone;
  Skin skin;  // valid only when error is kNone
  bool ok() const { return error == ParseError::kNone; }
};

// Reads a skin from exactly `length` bytes. Never reads outside them and
// accepts only a complete, consistent skin.
ParseResult ParseSkin(const void* data, long long length);

// The bytes of a skin (skin_write.cpp, not part of the library);
// ParseSkin(SerializeSkin(s)) gives s back for any skin that passes the
// parser's checks.
std::vector<uint8_t> SerializeSkin(const Skin& skin);

}  // namespace skin
