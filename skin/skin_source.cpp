#include "skin/skin_source.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <vector>

namespace skin {
namespace {

Rgb Mix(Rgb a, Rgb b, int percentOfB) {
  auto channel = [percentOfB](int x, int y) {
    return static_cast<uint8_t>((x * (100 - percentOfB) + y * percentOfB + 50) / 100);
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}
Rgb Lighten(Rgb c, int percent) {
  return Mix(c, {255, 255, 255}, percent);
}
Rgb Darken(Rgb c, int percent) {
  return Mix(c, {0, 0, 0}, percent);
}
int Luma(Rgb c) {
  return (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
}
Rgb Readable(Rgb background) {
  return Luma(background) > 150 ? Rgb{32, 32, 32} : Rgb{255, 255, 255};
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::optional<Rgb> ParseColor(std::string_view v) {
  if (v.size() != 7 || v[0] != '#') return std::nullopt;
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(v.data() + 1, v.data() + 7, value, 16);
  if (ec != std::errc() || end != v.data() + 7) return std::nullopt;
  return Rgb{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
             static_cast<uint8_t>(value)};
}

std::optional<int> ParseInt(std::string_view v, int lo, int hi) {
  int value = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  if (ec != std::errc() || end != v.data() + v.size() || value < lo || value > hi)
    return std::nullopt;
  return value;
}

// A small deterministic generator, so a texture is the same in every build.
uint32_t NextRandom(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// Texture kinds: a tile of the background colour with a pattern `depth`
// percent darker.
bool MakeTile(std::string_view kind, Rgb base, int depth, Tile& tile) {
  const Rgb dark = Darken(base, depth), light = Lighten(base, depth / 2);
  int side = 16;
  auto shade = [&](int x, int y) -> Rgb {
    if (kind == "lines") return y % 4 == 0 ? dark : base;
    if (kind == "grid") return (x % 8 == 0 || y % 8 == 0) ? dark : base;
    if (kind == "dots") return (x % 6 == 0 && y % 6 == 0) ? dark : base;
    if (kind == "diagonal") return (x + y) % 8 == 0 ? dark : ((x + y) % 8 == 1 ? light : base);
    if (kind == "weave")
      return ((x / 4 + y / 4) % 2 == 0) == (x % 4 == 0 || y % 4 == 0) ? dark : base;
    return base;
  };
  if (kind == "noise") {
    side = 32;
    uint32_t state = 0x9E3779B9u ^ (base.r << 16 | base.g << 8 | base.b);
    tile.width = tile.height = side;
    for (int i = 0; i < side * side; ++i) {
      int pick = static_cast<int>(NextRandom(state) % 100);
      Rgb c = pick < 20 ? dark : (pick < 35 ? light : base);
      tile.rgb[3 * i] = c.r;
      tile.rgb[3 * i + 1] = c.g;
      tile.rgb[3 * i + 2] = c.b;
    }
    return true;
  }
  if (kind != "lines" && kind != "grid" && kind != "dots" && kind != "diagonal" && kind != "weave")
    return false;
  tile.width = tile.height = side;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      Rgb c = shade(x, y);
      uint8_t* p = &tile.rgb[3 * (y * side + x)];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  return true;
}

void Derive(Skin& s, Rgb accent, Rgb window, Rgb face, Rgb text, bool gloss) {
  auto set = [&s](Role r, Rgb c) { s.color(r) = c; };
  set(Role::kFrame, Darken(accent, 10));
  set(Role::kFrameEdge, Darken(accent, 50));
  set(Role::kCaptionTop, gloss ? Lighten(accent, 30) : accent);
  set(Role::kCaptionBottom, gloss ? Darken(accent, 8) : accent);
  set(Role::kCaptionText, Readable(accent));
  set(Role::kInactiveTop, Mix(Lighten(accent, 30), {200, 200, 200}, 65));
  set(Role::kInactiveBottom, Mix(accent, {176, 176, 176}, 65));
  set(Role::kInactiveText, Mix(Readable(s.color(Role::kInactiveBottom)), {128, 128, 128}, 40));
  set(Role::kCaptionButtonHot, Lighten(accent, 35));
  set(Role::kCaptionButtonPressed, Darken(accent, 30));
  set(Role::kCloseHot, {224, 67, 67});
  set(Role::kCaptionGlyph, Readable(accent));
  set(Role::kWindow, window);
  set(Role::kText, text);
  const Rgb hot = Mix(face, accent, 22);
  set(Role::kFaceTop, gloss ? Lighten(face, 45) : Lighten(face, 8));
  set(Role::kFaceBottom, gloss ? Darken(face, 3) : face);
  set(Role::kFaceHotTop, Lighten(hot, 45));
  set(Role::kFaceHotBottom, hot);
  set(Role::kFacePressed, Darken(Mix(face, accent, 35), 10));
  set(Role::kFaceBorder, Darken(Mix(face, accent, 55), 25));
  set(Role::kFaceText, Readable(face) == Rgb{255, 255, 255} ? Rgb{255, 255, 255} : text);
  set(Role::kDisabledText, Mix(text, face, 60));
  set(Role::kFocus, accent);
  set(Role::kEditBorder, Darken(Mix(accent, window, 35), 10));
  set(Role::kEditBorderHot, accent);
  set(Role::kCheckBack, Lighten(window, 80));
  set(Role::kCheckMark, Darken(accent, 15));
  set(Role::kTabFace, Mix(face, window, 40));
  set(Role::kTabBorder, Darken(Mix(face, accent, 55), 25));
  set(Role::kTabText, text);
  set(Role::kGroupBorder, Mix(accent, window, 50));
  set(Role::kGroupText, Luma(window) > 110 ? Darken(accent, 30) : Lighten(accent, 40));
  set(Role::kSliderTrack, Mix(accent, window, 55));
  set(Role::kSliderThumb, accent);
}

}  // namespace

std::optional<Skin> CompileSkinSource(std::string_view text, std::string* error) {
  std::map<std::string, std::pair<std::string, int>, std::less<>> values;  // key -> value, line
  int lineNumber = 0;
  auto fail = [error](int line, const std::string& what) -> std::optional<Skin> {
    if (error) *error = "line " + std::to_string(line) + ": " + what;
    return std::nullopt;
  };
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    line = Trim(line);
    // Only whole lines are comments: colour values start with '#' too.
    if (line.empty() || line.front() == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail(lineNumber, "expected key = value");
    std::string key(Trim(line.substr(0, eq)));
    std::string value(Trim(line.substr(eq + 1)));
    if (key.empty() || value.empty()) return fail(lineNumber, "expected key = value");
    if (!values.emplace(key, std::make_pair(value, lineNumber)).second)
      return fail(lineNumber, "repeated key " + key);
  }

  auto take = [&values](std::string_view key) -> std::optional<std::pair<std::string, int>> {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    auto v = it->second;
    values.erase(it);
    return v;
  };
  auto color = [&](std::string_view key, std::optional<Rgb> fallback,
                   std::string* problem) -> std::optional<Rgb> {
    auto v = take(key);
    if (!v) {
      if (!fallback) *problem = "missing " + std::string(key);
      return fallback;
    }
    auto c = ParseColor(v->first);
    if (!c)
      *problem = "line " + std::to_string(v->second) + ": " + std::string(key) + " is not #RRGGBB";
    return c;
  };

  Skin s;
  std::string problem;
  auto name = take("name");
  if (!name) return fail(lineNumber, "missing name");
  if (!s.SetName(name->first)) return fail(name->second, "name is 1..48 printable bytes");
  auto accent = color("accent", std::nullopt, &problem);
  auto window = color("window", std::nullopt, &problem);
  auto face = color("face", std::nullopt, &problem);
  auto fg = color("text", Rgb{32, 32, 32}, &problem);
  if (!accent || !window || !face || !fg) {
    if (error) *error = problem;
    return std::nullopt;
  }
  bool gloss = true;
  if (auto v = take("style")) {
    if (v->first != "gloss" && v->first != "flat") return fail(v->second, "style is gloss or flat");
    gloss = v->first == "gloss";
  }
  s.metrics.flags = gloss ? kFlagGlossFaces : 0;
  if (auto v = take("caption_buttons")) {
    if (v->first != "round" && v->first != "square")
      return fail(v->second, "caption_buttons is round or square");
    if (v->first == "round") s.metrics.flags |= kFlagRoundCaptionButtons;
  }
  if (auto v = take("button_width")) {
    auto n = ParseInt(v->first, kMinCaptionButtonWidth, kMaxCaptionButtonWidth);
    if (!n) return fail(v->second, "button_width is 16..40");
    s.metrics.captionButtonWidth = static_cast<uint8_t>(*n);
  }
  if (auto v = take("corner")) {
    auto n = ParseInt(v->first, 0, kMaxCornerRadius);
    if (!n) return fail(v->second, "corner is 0..10");
    s.metrics.cornerRadius = static_cast<uint8_t>(*n);
  }
  int depth = 4;
  if (auto v = take("texture.depth")) {
    auto n = ParseInt(v->first, 1, 20);
    if (!n) return fail(v->second, "texture.depth is 1..20");
    depth = *n;
  }
  Derive(s, *accent, *window, *face, *fg, gloss);
  for (size_t i = 0; i < kRoleCount; ++i) {
    auto c = color(RoleName(static_cast<Role>(i)), s.colors[i], &problem);
    if (!c) {
      if (error) *error = problem;
      return std::nullopt;
    }
    s.colors[i] = *c;
  }
  if (auto v = take("texture"); v && v->first != "none") {
    if (!MakeTile(v->first, s.color(Role::kWindow), depth, s.tile))
      return fail(v->second, "unknown texture " + v->first);
  }
  if (!values.empty()) {
    auto& [key, v] = *values.begin();
    return fail(v.second, "unknown key " + key);
  }
  // Whatever the source says, the result must be a skin the engine accepts.
  std::vector<uint8_t> bytes = SerializeSkin(s);
  ParseResult check = ParseSkin(bytes.data(), static_cast<long long>(bytes.size()));
  if (!check.ok())
    return fail(lineNumber, "not a valid skin: " + std::string(ParseErrorName(check.error)));
  return s;
}

}  // namespace skin
