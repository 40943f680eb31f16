#include "ui/win32_form_view.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/control_names.h"
#include "ui/convert.h"
#include "ui/win32_artwork.h"
#include "ui/win32_dpi.h"
#include "ui/win32_system_dlls.h"

namespace ravelin {
namespace {

// Private messages of the main window, in one block.
enum : UINT {
  kRunPostedTasks = WM_APP + 1,  // Form::Post: drain the task queue on this thread
};

constexpr int kClientWidth = 440;
constexpr int kClientHeight = 424;
constexpr int kDropListHeight = 200;  // drop-down part of a combo box; at least 160 shown
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr UINT_PTR kByteInputSubclass = 1;

COLORREF ToColorRef(uint32_t rrggbb) {
  return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

const wchar_t* WindowClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kTab:
      return WC_TABCONTROLW;
    case ControlKind::kEdit:
      return L"EDIT";
    case ControlKind::kCheckBox:
    case ControlKind::kRadio:
    case ControlKind::kButton:
    case ControlKind::kGroupBox:
      return L"BUTTON";
    case ControlKind::kDropList:
      return L"COMBOBOX";
    case ControlKind::kListBox:
      return L"LISTBOX";
    case ControlKind::kSlider:
      return TRACKBAR_CLASSW;
    case ControlKind::kLabel:
    case ControlKind::kPicture:
    case ControlKind::kHyperlink:
      break;
  }
  return L"STATIC";
}

DWORD StyleOf(const ControlRow& row) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  if (row.page <= 0) style |= WS_VISIBLE;
  const bool centred = row.flags & kCentred;
  switch (row.kind) {
    case ControlKind::kTab:
      return style | WS_TABSTOP;
    case ControlKind::kEdit:
      style |= WS_BORDER | WS_TABSTOP;
      // A multi-line box wraps its lines; a single-line one scrolls.
      if (row.flags & kMultiLine) return style | ES_MULTILINE | ES_LEFT;
      return style | ES_AUTOHSCROLL | (centred ? ES_CENTER : ES_LEFT);
    case ControlKind::kCheckBox:
      return style | BS_AUTOCHECKBOX | WS_TABSTOP;
    case ControlKind::kRadio:
      return style | BS_AUTORADIOBUTTON;
    case ControlKind::kButton:
      return style | BS_PUSHBUTTON | WS_TABSTOP;
    case ControlKind::kGroupBox:
      return style | BS_GROUPBOX;
    case ControlKind::kDropList:
      return style | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    case ControlKind::kListBox:
      return style | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | WS_TABSTOP;
    case ControlKind::kSlider:
      return style | TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP;
    case ControlKind::kLabel:
      style |= SS_NOPREFIX;
      if (row.flags & kBorder) style |= WS_BORDER;
      if (row.flags & kGradient) return style | SS_OWNERDRAW;
      return style | (centred ? SS_CENTER : SS_LEFT);
    case ControlKind::kPicture:
      // 图片框3 shows the panel picture; 图片框5 is a plain coloured panel.
      return style | (row.name == L"图片框3" ? SS_OWNERDRAW : SS_LEFT);
    case ControlKind::kHyperlink:
      return style | SS_NOPREFIX | SS_NOTIFY | SS_LEFT;
  }
  return style;
}

// Auto radio buttons clear the others of their group, and a group runs from a
// WS_GROUP control to the next one. So the first radio of each group box
// starts a group, the controls between its radios join it, and every other
// control starts a group of its own.
std::vector<bool> GroupStarts(std::span<const ControlRow> rows) {
  std::vector<bool> starts(rows.size(), true);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].kind != ControlKind::kRadio) continue;
    size_t last = i;
    for (size_t j = i + 1; j < rows.size(); ++j) {
      if (rows[j].kind == ControlKind::kRadio && rows[j].parent == rows[i].parent) last = j;
    }
    for (size_t j = i + 1; j <= last; ++j) starts[j] = false;
    i = last;
  }
  return starts;
}

std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

Win32FormView::Win32FormView(HINSTANCE instance, HICON icon, bool quitOnDestroy)
    : quitOnDestroy_(quitOnDestroy) {
  InitCommonControlClasses(ICC_TAB_CLASSES | ICC_BAR_CLASSES);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hIconSm = icon;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kMainWindowClass;
  RegisterClassExW(&wc);  // fails harmlessly when a second view registers it again

  // A fixed frame with minimize and close boxes around a 440 x 424 client
  // area (at 96 DPI). It is sized and centred once it exists: only then is
  // its DPI known, the DPI of the monitor it is on.
  window_ = CreateWindowExW(0, kMainWindowClass, L"", kWindowStyle, 0, 0, 0, 0, nullptr, nullptr,
                            instance, this);
  if (!window_) return;
  dpi_ = WindowDpi(window_);
  PlaceWindow();
  postTarget_.store(window_);
  CreateFonts();
  CreateControls(instance);
}

Win32FormView::~Win32FormView() {
  if (window_) DestroyWindow(window_);
  DeleteFonts();
  for (auto& [colour, brush] : brushes_) DeleteObject(brush);
  if (panelPicture_) DeleteObject(panelPicture_);
}

int Win32FormView::Px(int pixels96) const {
  return ScaleForDpi(pixels96, dpi_);
}

// Centred on the screen, the client area scaled to the window's DPI.
void Win32FormView::PlaceWindow() {
  RECT frame{0, 0, Px(kClientWidth), Px(kClientHeight)};
  AdjustWindowRectForDpi(frame, kWindowStyle, 0, dpi_);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  SetWindowPos(window_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32FormView::CreateFonts() {
  // Sizes are character heights, hence the negative heights.
  const auto make = [this](int height, const wchar_t* face, bool underline) {
    return CreateFontW(-Px(height), 0, 0, 0, FW_BOLD, FALSE, underline, FALSE, GB2312_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
  };
  // The stock GUI font is made for the system DPI; on a monitor with another
  // DPI a copy of it is scaled from there.
  const auto stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts_[FontId::kSystem] = stock;
  ownSystemFont_ = false;
  LOGFONTW system{};
  if (dpi_ != SystemDpi() && GetObjectW(stock, sizeof system, &system)) {
    system.lfHeight = MulDiv(system.lfHeight, dpi_, SystemDpi());
    if (HFONT scaled = CreateFontIndirectW(&system)) {
      fonts_[FontId::kSystem] = scaled;
      ownSystemFont_ = true;
    }
  }
  fonts_[FontId::kKai12] = make(12, L"楷体", false);
  fonts_[FontId::kKai14] = make(14, L"楷体", false);
  fonts_[FontId::kKai20] = make(20, L"楷体", false);
  fonts_[FontId::kSong12] = make(12, L"宋体", false);
  linkFont_ = make(12, L"宋体", true);
}

void Win32FormView::DeleteFonts() {
  for (auto& [id, font] : fonts_) {
    if (id != FontId::kSystem || ownSystemFont_) DeleteObject(font);
  }
  fonts_.clear();
  ownSystemFont_ = false;
  if (linkFont_) DeleteObject(linkFont_);
  linkFont_ = nullptr;
}

HFONT Win32FormView::Font(FontId id) const {
  auto it = fonts_.find(id);
  return it == fonts_.end() ? nullptr : it->second;
}

void Win32FormView::CreateControls(HINSTANCE instance) {
  const auto rows = MainWindowControls();
  const std::vector<bool> groupStarts = GroupStarts(rows);
  children_.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const ControlRow& row = rows[i];
    const ControlRect rect = ScaleForDpi(ClientRect(row), dpi_);
    DWORD style = StyleOf(row);
    if (groupStarts[i]) style |= WS_GROUP;
    // The first radio of a group is where the Tab key enters it.
    if (row.kind == ControlKind::kRadio && groupStarts[i]) style |= WS_TABSTOP;
    const int height = row.kind == ControlKind::kDropList ? rect.h + Px(kDropListHeight) : rect.h;
    const std::wstring text(row.text);
    HWND hwnd = CreateWindowExW(
        0, WindowClassOf(row.kind), text.c_str(), style, rect.x, rect.y, rect.w, height, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlIdOfRow(i))), instance, nullptr);
    byName_.emplace(std::wstring(row.name), children_.size());
    children_.push_back({&row, hwnd});

    switch (row.kind) {
      case ControlKind::kTab:
        for (size_t page = 0; page < TabCaptions().size(); ++page) {
          std::wstring caption(TabCaptions()[page]);
          TCITEMW item{};
          item.mask = TCIF_TEXT;
          item.pszText = caption.data();
          SendMessageW(hwnd, TCM_INSERTITEMW, page, reinterpret_cast<LPARAM>(&item));
        }
        break;
      case ControlKind::kEdit:
        if (row.flags & kByteInput) {
          if (row.flags & kMaxLength3) SendMessageW(hwnd, EM_LIMITTEXT, 3, 0);
          SubclassWindow(hwnd, ByteInputProc, kByteInputSubclass,
                         reinterpret_cast<DWORD_PTR>(this));
        }
        break;
      case ControlKind::kDropList: {
        for (std::wstring_view item : InitialItems(row.name)) {
          const std::wstring itemText(item);
          SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(itemText.c_str()));
        }
        break;
      }
      case ControlKind::kSlider:
        SendMessageW(hwnd, TBM_SETRANGEMIN, FALSE, 1);
        SendMessageW(hwnd, TBM_SETRANGEMAX, FALSE, 17);
        SendMessageW(hwnd, TBM_SETLINESIZE, 0, 1);
        SendMessageW(hwnd, TBM_SETPAGESIZE, 0, 1);
        SendMessageW(hwnd, TBM_SETTICFREQ, 1, 0);
        SendMessageW(hwnd, TBM_SETPOS, TRUE, 1);
        break;
      default:
        break;
    }
    ApplyMetrics(children_.back(), /*place=*/false);
  }
  // Children stack in creation order, the first on top. The tab control and
  // the group boxes go to the bottom so they never paint over what they hold.
  for (const Child& child : children_) {
    if (child.row->kind == ControlKind::kGroupBox) {
      SetWindowPos(child.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  if (const Child* tab = Find(L"选择夹1")) {
    SetWindowPos(tab->hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

// What depends on the DPI: the font, and with place the position and size;
// the closed height of a drop-down list and the line height of the list box.
void Win32FormView::ApplyMetrics(const Child& child, bool place) {
  const ControlRow& row = *child.row;
  const ControlRect rect = ScaleForDpi(ClientRect(row), dpi_);
  if (place) {
    const int height = row.kind == ControlKind::kDropList ? rect.h + Px(kDropListHeight) : rect.h;
    SetWindowPos(child.hwnd, nullptr, rect.x, rect.y, rect.w, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const bool link = row.kind == ControlKind::kHyperlink;
  const HFONT font = link ? linkFont_ : Font(row.font);
  SendMessageW(child.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), place);
  if (row.kind == ControlKind::kDropList) {
    // The closed box keeps the height of its row.
    SendMessageW(child.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                 std::max(rect.h - Px(6), Px(8)));
  } else if (row.kind == ControlKind::kListBox) {
    // One pixel of extra spacing between the lines (at 96 DPI).
    HDC dc = GetDC(child.hwnd);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(child.hwnd, dc);
    SendMessageW(child.hwnd, LB_SETITEMHEIGHT, 0, metrics.tmHeight + Px(1));
  }
}

// WM_DPICHANGED: the window moved to a monitor with another DPI (or that
// monitor's scale changed). New fonts, every control placed again, and the
// window at the rectangle Windows suggests.
void Win32FormView::OnDpiChanged(int dpi, const RECT& suggested) {
  if (dpi <= 0) return;
  dpi_ = dpi;
  std::map<FontId, HFONT> oldFonts;
  oldFonts.swap(fonts_);
  const bool oldOwnSystemFont = ownSystemFont_;
  HFONT oldLinkFont = linkFont_;
  linkFont_ = nullptr;
  CreateFonts();
  SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
  for (const Child& child : children_) ApplyMetrics(child, /*place=*/true);
  SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
  // The controls hold the new fonts now; the old ones can go.
  for (auto& [id, font] : oldFonts) {
    if (id != FontId::kSystem || oldOwnSystemFont) DeleteObject(font);
  }
  if (oldLinkFont) DeleteObject(oldLinkFont);
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

const Win32FormView::Child* Win32FormView::Find(std::wstring_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &children_[it->second];
}

const Win32FormView::Child* Win32FormView::FromHandle(HWND hwnd) const {
  const int index = GetDlgCtrlID(hwnd) - kFirstControlId;
  if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
  const Child& child = children_[static_cast<size_t>(index)];
  return child.hwnd == hwnd ? &child : nullptr;
}

HWND Win32FormView::Control(std::wstring_view name) const {
  const Child* child = Find(name);
  return child ? child->hwnd : nullptr;
}

HBRUSH Win32FormView::Brush(uint32_t rrggbb) {
  auto [it, added] = brushes_.try_emplace(rrggbb, nullptr);
  if (added) it->second = CreateSolidBrush(ToColorRef(rrggbb));
  return it->second;
}

void Win32FormView::ShowPage(int page) {
  if (const Child* tab = Find(L"选择夹1")) SendMessageW(tab->hwnd, TCM_SETCURSEL, page, 0);
  // Show the new page before hiding the old one, so the focus never falls
  // into a hidden control.
  for (const Child& child : children_) {
    if (child.row->page == page) ShowWindow(child.hwnd, SW_SHOWNA);
  }
  for (const Child& child : children_) {
    if (child.row->page >= 0 && child.row->page != page) ShowWindow(child.hwnd, SW_HIDE);
  }
}

// Properties.

std::wstring Win32FormView::Text(std::wstring_view control) const {
  const Child* child = Find(control);
  return child ? WindowText(child->hwnd) : std::wstring();
}

void Win32FormView::SetText(std::wstring_view control, std::wstring_view text) {
  const Child* child = Find(control);
  if (!child) return;
  // A single-line EDIT sends EN_CHANGE on every WM_SETTEXT, after the text is
  // in place: that is the one content-changed of a program's write.
  const std::wstring copy(text);
  SendMessageW(child->hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
  // A text label repaints itself on WM_SETTEXT; a second paint would only
  // cost the monitor round trips. A gradient label is owner-drawn: its text
  // shows through our WM_DRAWITEM, which the text change alone need not
  // bring about, so it is painted again.
  if (child->row->kind == ControlKind::kLabel && (child->row->flags & kGradient)) {
    InvalidateRect(child->hwnd, nullptr, TRUE);
  }
}

bool Win32FormView::Enabled(std::wstring_view control) const {
  const Child* child = Find(control);
  return child && IsWindowEnabled(child->hwnd);
}

void Win32FormView::SetEnabled(std::wstring_view control, bool enabled) {
  if (const Child* child = Find(control)) EnableWindow(child->hwnd, enabled);
}

bool Win32FormView::Checked(std::wstring_view control) const {
  const Child* child = Find(control);
  return child && SendMessageW(child->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32FormView::SetChecked(std::wstring_view control, bool checked) {
  // BM_SETCHECK notifies nobody.
  if (const Child* child = Find(control)) {
    SendMessageW(child->hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

int Win32FormView::Selection(std::wstring_view control) const {
  const Child* child = Find(control);
  if (!child) return -1;
  const UINT message = child->row->kind == ControlKind::kListBox ? LB_GETCURSEL : CB_GETCURSEL;
  return static_cast<int>(SendMessageW(child->hwnd, message, 0, 0));
}

void Win32FormView::SetSelection(std::wstring_view control, int index) {
  // CB_SETCURSEL and LB_SETCURSEL notify nobody; an index outside the list
  // clears the selection, as in the headless view.
  const Child* child = Find(control);
  if (!child) return;
  if (index < 0 || index >= ItemCount(control)) index = -1;
  const UINT message = child->row->kind == ControlKind::kListBox ? LB_SETCURSEL : CB_SETCURSEL;
  SendMessageW(child->hwnd, message, static_cast<WPARAM>(index), 0);
}

int Win32FormView::ItemCount(std::wstring_view control) const {
  const Child* child = Find(control);
  if (!child) return 0;
  const UINT message = child->row->kind == ControlKind::kListBox ? LB_GETCOUNT : CB_GETCOUNT;
  return std::max(0, static_cast<int>(SendMessageW(child->hwnd, message, 0, 0)));
}

std::wstring Win32FormView::ItemText(std::wstring_view control, int index) const {
  const Child* child = Find(control);
  if (!child || index < 0 || index >= ItemCount(control)) return {};
  const bool list = child->row->kind == ControlKind::kListBox;
  const LRESULT length =
      SendMessageW(child->hwnd, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, index, 0);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied = SendMessageW(child->hwnd, list ? LB_GETTEXT : CB_GETLBTEXT, index,
                                      reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

int Win32FormView::AddItem(std::wstring_view control, std::wstring_view text) {
  const Child* child = Find(control);
  if (!child) return -1;
  const std::wstring copy(text);
  const UINT message = child->row->kind == ControlKind::kListBox ? LB_ADDSTRING : CB_ADDSTRING;
  return static_cast<int>(
      SendMessageW(child->hwnd, message, 0, reinterpret_cast<LPARAM>(copy.c_str())));
}

int32_t Win32FormView::ItemData(std::wstring_view control, int index) const {
  const Child* child = Find(control);
  if (!child || index < 0 || index >= ItemCount(control)) return 0;
  const UINT message = child->row->kind == ControlKind::kListBox ? LB_GETITEMDATA : CB_GETITEMDATA;
  return static_cast<int32_t>(SendMessageW(child->hwnd, message, static_cast<WPARAM>(index), 0));
}

void Win32FormView::SetItemData(std::wstring_view control, int index, int32_t data) {
  const Child* child = Find(control);
  if (!child || index < 0 || index >= ItemCount(control)) return;
  const UINT message = child->row->kind == ControlKind::kListBox ? LB_SETITEMDATA : CB_SETITEMDATA;
  SendMessageW(child->hwnd, message, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
}

void Win32FormView::DeleteItem(std::wstring_view control, int index) {
  const Child* child = Find(control);
  if (!child || index < 0 || index >= ItemCount(control)) return;
  const UINT message =
      child->row->kind == ControlKind::kListBox ? LB_DELETESTRING : CB_DELETESTRING;
  SendMessageW(child->hwnd, message, static_cast<WPARAM>(index), 0);
}

void Win32FormView::DeleteAllItems(std::wstring_view control) {
  const Child* child = Find(control);
  if (!child) return;
  const UINT message =
      child->row->kind == ControlKind::kListBox ? LB_RESETCONTENT : CB_RESETCONTENT;
  SendMessageW(child->hwnd, message, 0, 0);
}

int Win32FormView::Position(std::wstring_view control) const {
  const Child* child = Find(control);
  return child ? static_cast<int>(SendMessageW(child->hwnd, TBM_GETPOS, 0, 0)) : 1;
}

void Win32FormView::SetPosition(std::wstring_view control, int position) {
  // TBM_SETPOS notifies nobody.
  if (const Child* child = Find(control)) {
    SendMessageW(child->hwnd, TBM_SETPOS, TRUE, std::clamp(position, 1, 17));
  }
}

std::wstring Win32FormView::Title() const {
  return WindowText(window_);
}

void Win32FormView::SetTitle(std::wstring_view title) {
  const std::wstring copy(title);
  SetWindowTextW(window_, copy.c_str());
}

void Win32FormView::Post(std::function<void()> task) {
  posted_.Push(std::move(task));
  // A wake-up per task, never "one per batch": a lost one must not strand
  // the tasks behind it (ui/posted_tasks.h). PostMessage never waits for
  // the window's thread; after the window is gone the tasks never run.
  HWND target = postTarget_.load();
  if (target) PostMessageW(target, kRunPostedTasks, 0, 0);
}

void Win32FormView::RunPostedTasks() {
  posted_.RunQueued();
}

// Messages.

LRESULT CALLBACK Win32FormView::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<Win32FormView*>(create->lpCreateParams);
    self->window_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32FormView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // From here on Post finds no window and the view no longer owns one.
    self->postTarget_.store(nullptr);
    self->window_ = nullptr;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT Win32FormView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (messageHandler_ &&
      (message == WM_HOTKEY || message == WM_TIMER || message == WM_INPUT ||
       message == WM_DESTROY) &&
      messageHandler_(message, wParam, lParam) && message != WM_DESTROY) {
    return 0;
  }
  switch (message) {
    case WM_COMMAND:
      OnCommand(wParam, lParam);
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == TCN_SELCHANGE) {
        ShowPage(static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
      }
      return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      return OnControlColour(message, reinterpret_cast<HDC>(wParam),
                             reinterpret_cast<HWND>(lParam));
    case WM_DRAWITEM:
      OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_SETCURSOR: {
      const Child* child = FromHandle(reinterpret_cast<HWND>(wParam));
      if (child && child->row->kind == ControlKind::kHyperlink) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
        return TRUE;
      }
      break;
    }
    case WM_HSCROLL: {
      // A slider moved by the player (or by keys): its new position.
      const Child* child = FromHandle(reinterpret_cast<HWND>(lParam));
      if (child && child->row->kind == ControlKind::kSlider) {
        Raise(child->row->name, FormEvent::kContentChanged);
        return 0;
      }
      break;
    }
    case kRunPostedTasks:
      RunPostedTasks();
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DESTROY:
      if (quitOnDestroy_) PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32FormView::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Enter and Esc arrive as IDOK and IDCANCEL from the dialog manager: no
  // control has those ids, so they do nothing.
  const Child* child = FromHandle(reinterpret_cast<HWND>(lParam));
  if (!child) return;
  const UINT code = HIWORD(wParam);
  switch (child->row->kind) {
    case ControlKind::kButton:
    case ControlKind::kCheckBox:
      if (code == BN_CLICKED) Raise(child->row->name, FormEvent::kClicked);
      break;
    case ControlKind::kRadio:
      // An unchecked auto radio also reports BN_CLICKED when it merely gets
      // the keyboard focus; only a radio that is now selected was clicked.
      if (code == BN_CLICKED && SendMessageW(child->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED) {
        Raise(child->row->name, FormEvent::kClicked);
      }
      break;
    case ControlKind::kEdit:
      if (code == EN_CHANGE) Raise(child->row->name, FormEvent::kContentChanged);
      break;
    case ControlKind::kDropList:
      if (code == CBN_SELCHANGE) Raise(child->row->name, FormEvent::kSelectionChanged);
      break;
    case ControlKind::kHyperlink:
      if (code == STN_CLICKED) Raise(child->row->name, FormEvent::kClicked);
      break;
    default:
      break;
  }
}

LRESULT Win32FormView::OnControlColour(UINT message, HDC dc, HWND control) {
  const Child* child = FromHandle(control);
  if (!child)
    return DefWindowProcW(window_, message, reinterpret_cast<WPARAM>(dc),
                          reinterpret_cast<LPARAM>(control));
  const ControlRow& row = *child->row;
  if (row.textColour != kDefaultColour) SetTextColor(dc, ToColorRef(row.textColour));
  if (row.kind == ControlKind::kHyperlink) SetTextColor(dc, RGB(0, 0x66, 0xCC));
  if (row.backColour != kDefaultColour) {
    SetBkColor(dc, ToColorRef(row.backColour));
    return reinterpret_cast<LRESULT>(Brush(row.backColour));
  }
  if (row.textColour != kDefaultColour || row.kind == ControlKind::kHyperlink) {
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  return DefWindowProcW(window_, message, reinterpret_cast<WPARAM>(dc),
                        reinterpret_cast<LPARAM>(control));
}

void Win32FormView::OnDrawItem(const DRAWITEMSTRUCT& item) {
  const Child* child = FromHandle(item.hwndItem);
  if (!child) return;
  if (child->row->flags & kGradient) {
    DrawGradient(*child, item);
  } else if (child->row->kind == ControlKind::kPicture) {
    DrawPanelPicture(item);
  }
}

void Win32FormView::DrawGradient(const Child& child, const DRAWITEMSTRUCT& item) {
  const RECT& rect = item.rcItem;
  const auto stops = GradientColours(child.row->name);
  const int width = rect.right - rect.left;
  if (stops.size() >= 2 && width > 0) {
    // Left to right through the stops, one column at a time.
    HGDIOBJ oldBrush = SelectObject(item.hDC, GetStockObject(DC_BRUSH));
    const int segments = static_cast<int>(stops.size()) - 1;
    for (int x = 0; x < width; ++x) {
      const int scaled = width > 1 ? x * segments * 1024 / (width - 1) : 0;
      const int segment = std::min(scaled / 1024, segments - 1);
      const int t = scaled - segment * 1024;
      const auto mix = [&](int shift) {
        const int a = static_cast<int>((stops[segment] >> shift) & 0xFF);
        const int b = static_cast<int>((stops[segment + 1] >> shift) & 0xFF);
        return static_cast<BYTE>(a + (b - a) * t / 1024);
      };
      SetDCBrushColor(item.hDC, RGB(mix(16), mix(8), mix(0)));
      PatBlt(item.hDC, rect.left + x, rect.top, 1, rect.bottom - rect.top, PATCOPY);
    }
    SelectObject(item.hDC, oldBrush);
  }
  const std::wstring text = WindowText(child.hwnd);
  HGDIOBJ oldFont = SelectObject(item.hDC, Font(child.row->font));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, RGB(0, 0, 0));
  RECT textRect = rect;
  const UINT align = (child.row->flags & kCentred) ? DT_CENTER : DT_LEFT;
  DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &textRect,
            align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(item.hDC, oldFont);
}

void Win32FormView::DrawPanelPicture(const DRAWITEMSTRUCT& item) {
  if (!panelPicture_) panelPicture_ = DrawCharacterPanel(item.hDC);
  const RECT& rect = item.rcItem;
  if (!panelPicture_) {
    FillRect(item.hDC, &rect, GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  HDC source = CreateCompatibleDC(item.hDC);
  HGDIOBJ old = SelectObject(source, panelPicture_);
  SetStretchBltMode(item.hDC, HALFTONE);
  SetBrushOrgEx(item.hDC, 0, 0, nullptr);
  StretchBlt(item.hDC, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source,
             0, 0, kCharacterPanelWidth, kCharacterPanelHeight, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

// The byte-input boxes: digits only when typed, clamped to 0..255 on leaving.
LRESULT CALLBACK Win32FormView::ByteInputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_CHAR: {
      // Editing keys (Backspace, Ctrl+V and the like) are control characters
      // and pass. A digit that would not fit is dropped here too: the EDIT
      // control itself still reports a change for it at the limit.
      DWORD selStart = 0;
      DWORD selEnd = 0;
      SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                   reinterpret_cast<LPARAM>(&selEnd));
      const size_t length = static_cast<size_t>(GetWindowTextLengthW(hwnd));
      const size_t kept = length - std::min<size_t>(length, selEnd - selStart);
      const size_t limit = static_cast<size_t>(SendMessageW(hwnd, EM_GETLIMITTEXT, 0, 0));
      if (!ByteInputAccepts(static_cast<wchar_t>(wParam), kept, limit)) return 0;
      break;
    }
    case WM_KILLFOCUS: {
      const LRESULT result = CallNextSubclassProc(hwnd, message, wParam, lParam);
      const std::wstring text = WindowText(hwnd);
      const std::wstring clamped = ByteInputText(text);
      // The rewrite raises content-changed (EN_CHANGE) only when it changes the text.
      if (clamped != text) SetWindowTextW(hwnd, clamped.c_str());
      return result;
    }
    case WM_NCDESTROY:
      UnsubclassWindow(hwnd, ByteInputProc, kByteInputSubclass);
      break;
    default:
      break;
  }
  return CallNextSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace ravelin
