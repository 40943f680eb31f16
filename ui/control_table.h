// The main window as data: one row per control. The Win32 view creates the
// window from it, the headless view mirrors it, and the end-to-end driver
// finds controls through it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ravelin {

enum class ControlKind {
  kTab,
  kLabel,
  kEdit,
  kCheckBox,
  kRadio,
  kButton,
  kDropList,
  kListBox,
  kGroupBox,
  kPicture,
  kSlider,
  kHyperlink,
};

enum class FontId { kSystem, kKai12, kKai14, kKai20, kSong12 };

enum class FormEvent { kNone, kClicked, kContentChanged, kSelectionChanged };

// Look and behaviour flags of a row.
enum ControlFlag : uint32_t {
  kCentred = 1u << 0,
  kMultiLine = 1u << 1,
  kByteInput = 1u << 2,   // digits only, clamped to 0..255 on focus loss
  kMaxLength3 = 1u << 3,  // at most 3 characters
  kBorder = 1u << 4,      // single-line border on a label
  kGradient = 1u << 5,    // gradient background (colours in the gradient table)
  // A feature control: enabled only while a game is loaded, so nothing acts
  // on a game that is not there. A check box with it is unchecked when the
  // game goes.
  kFeature = 1u << 6,
};

constexpr uint32_t kDefaultColour = 0xFFFFFFFFu;  // leave the system colour
constexpr uint32_t Rgb(uint32_t rrggbb) {
  return rrggbb;
}

struct ControlRow {
  std::wstring_view name;
  ControlKind kind;
  // L"" for the window's client area, L"选择夹1" with a page for a control
  // placed on a tab page, or a group box's name.
  std::wstring_view parent;
  int page;        // tab page 0..3, or -1 for the two controls directly on the window
  int x, y, w, h;  // relative to the parent as described above
  std::wstring_view text;
  FontId font;
  uint32_t textColour;  // #RRGGBB or kDefaultColour
  uint32_t backColour;  // #RRGGBB or kDefaultColour
  uint32_t flags;
  FormEvent event;  // the one bound event, kNone when the control has no handler
};

std::span<const ControlRow> MainWindowControls();
const ControlRow* FindControl(std::wstring_view name);

// The names of the kFeature rows, in table order, and of those among them
// that are check boxes.
std::span<const std::wstring_view> FeatureControls();
std::span<const std::wstring_view> FeatureCheckBoxes();

// Window-client position of a row: the tab control's and the group boxes'
// offsets added, as the view places every control as a sibling.
struct ControlRect {
  int x, y, w, h;
};
ControlRect ClientRect(const ControlRow& control);

// The table is drawn for a 96-DPI screen. On another DPI every pixel count is
// scaled by dpi / 96 and rounded to the nearest pixel, halves away from zero
// (what Win32's MulDiv does): 13 at 144 DPI is 19.5, so 20.
inline constexpr int kDesignDpi = 96;
int ScaleForDpi(int pixels, int dpi);
// A client rect at a DPI: each edge (left, top, right, bottom) is scaled, and
// the size is what lies between the scaled edges. So controls that touch at
// 96 DPI still touch, and the right edge of one never overlaps the next.
ControlRect ScaleForDpi(const ControlRect& rect, int dpi);

// Colour stops of a kGradient row, first to last; empty for other rows.
std::span<const uint32_t> GradientColours(std::wstring_view name);

std::span<const std::wstring_view> TabCaptions();
std::span<const std::wstring_view> SlotNames();   // the 36 items of 组合框_道具栏
std::span<const std::wstring_view> SkillNames();  // the 16 items of 组合框_附加技能
// The items a control holds when the window is created: one of the two lists
// above for a drop-down list, nothing for any other control.
std::span<const std::wstring_view> InitialItems(std::wstring_view name);
std::wstring_view AboutText();

}  // namespace ravelin
