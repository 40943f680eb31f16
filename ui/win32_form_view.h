// The main window built from the control table, behind the Form interface.
// Every control is a child of the main window, placed at its window-client
// position: a control inside a group box would send its notifications to the
// group box, never to us. Positions, sizes and fonts are the table's 96-DPI
// values scaled to the window's DPI, and laid out again when it changes.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/form.h"
#include "ui/posted_tasks.h"

namespace ravelin {

inline constexpr wchar_t kMainWindowClass[] = L"RavelinMainWindow";

class Win32FormView final : public Form {
 public:
  // Creates the window hidden, centred on the screen, with every control of
  // the table in its initial state and page 0 in front. With quitOnDestroy
  // the thread's message loop ends when the window is destroyed.
  Win32FormView(HINSTANCE instance, HICON icon, bool quitOnDestroy);
  ~Win32FormView() override;
  Win32FormView(const Win32FormView&) = delete;
  Win32FormView& operator=(const Win32FormView&) = delete;

  HWND Window() const { return window_; }
  HWND Control(std::wstring_view name) const;
  void ShowPage(int page);
  // The DPI the window is laid out for (96 is the table's own size).
  int Dpi() const { return dpi_; }

  std::wstring Text(std::wstring_view control) const override;
  void SetText(std::wstring_view control, std::wstring_view text) override;
  bool Enabled(std::wstring_view control) const override;
  void SetEnabled(std::wstring_view control, bool enabled) override;
  bool Checked(std::wstring_view control) const override;
  void SetChecked(std::wstring_view control, bool checked) override;
  int Selection(std::wstring_view control) const override;
  void SetSelection(std::wstring_view control, int index) override;
  int ItemCount(std::wstring_view control) const override;
  std::wstring ItemText(std::wstring_view control, int index) const override;
  int AddItem(std::wstring_view control, std::wstring_view text) override;
  int32_t ItemData(std::wstring_view control, int index) const override;
  void SetItemData(std::wstring_view control, int index, int32_t data) override;
  void DeleteItem(std::wstring_view control, int index) override;
  void DeleteAllItems(std::wstring_view control) override;
  int Position(std::wstring_view control) const override;
  void SetPosition(std::wstring_view control, int position) override;
  std::wstring Title() const override;
  void SetTitle(std::wstring_view title) override;
  void Post(std::function<void()> task) override;

  // Takes the main window's WM_HOTKEY, WM_TIMER and WM_INPUT first (all
  // queued, so no subclass is needed for them) and sees its WM_DESTROY;
  // returns whether it handled the message. Window's thread; nullptr
  // removes it.
  using MessageHandler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;
  void SetMessageHandler(MessageHandler handler) { messageHandler_ = std::move(handler); }

 private:
  struct Child {
    const ControlRow* row = nullptr;
    HWND hwnd = nullptr;
  };

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ByteInputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR subclassId, DWORD_PTR refData);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateFonts();
  void DeleteFonts();
  void CreateControls(HINSTANCE instance);
  void PlaceWindow();
  void ApplyMetrics(const Child& child, bool place);
  void OnDpiChanged(int dpi, const RECT& suggested);
  int Px(int pixels96) const;
  const Child* Find(std::wstring_view name) const;
  const Child* FromHandle(HWND hwnd) const;
  HBRUSH Brush(uint32_t rrggbb);
  HFONT Font(FontId id) const;
  void OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnControlColour(UINT message, HDC dc, HWND control);
  void OnDrawItem(const DRAWITEMSTRUCT& item);
  void DrawGradient(const Child& child, const DRAWITEMSTRUCT& item);
  void DrawPanelPicture(const DRAWITEMSTRUCT& item);
  void RunPostedTasks();

  HWND window_ = nullptr;
  bool quitOnDestroy_ = false;
  int dpi_ = 96;
  std::vector<Child> children_;
  std::map<std::wstring, size_t, std::less<>> byName_;
  std::map<FontId, HFONT> fonts_;  // kSystem is the stock GUI font at the system DPI
  bool ownSystemFont_ = false;     // ... and one of ours at any other DPI
  HFONT linkFont_ = nullptr;
  std::map<uint32_t, HBRUSH> brushes_;
  HBITMAP panelPicture_ = nullptr;  // drawn once, scaled into 图片框3

  std::atomic<HWND> postTarget_{nullptr};  // read by Post on any thread
  PostedTasks posted_;
  MessageHandler messageHandler_;
};

}  // namespace ravelin
