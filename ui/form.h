// The control model: the named controls of the main window, their properties
// and their events. Implemented by the Win32 view and by the headless view
// used in tests; handlers only ever see this interface.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "ui/control_table.h"

namespace ravelin {

class Form {
 public:
  using Handler = std::function<void()>;
  virtual ~Form() = default;

  // Properties. All of these are for the window's thread only.
  virtual std::wstring Text(std::wstring_view control) const = 0;
  // Writing an edit box's text raises its content-changed once, after the
  // text is in place (the single-line EDIT sends EN_CHANGE on WM_SETTEXT).
  virtual void SetText(std::wstring_view control, std::wstring_view text) = 0;
  virtual bool Enabled(std::wstring_view control) const = 0;
  virtual void SetEnabled(std::wstring_view control, bool enabled) = 0;
  // Check boxes and radio buttons; writing raises nothing.
  virtual bool Checked(std::wstring_view control) const = 0;
  virtual void SetChecked(std::wstring_view control, bool checked) = 0;
  // Drop-down lists and the list box; -1 for none. Writing raises nothing.
  virtual int Selection(std::wstring_view control) const = 0;
  virtual void SetSelection(std::wstring_view control, int index) = 0;
  virtual int ItemCount(std::wstring_view control) const = 0;
  // An index outside the list gives the empty text.
  virtual std::wstring ItemText(std::wstring_view control, int index) const = 0;
  virtual int AddItem(std::wstring_view control, std::wstring_view text) = 0;
  // A number kept with an item and never shown; 0 for an item given none or
  // an index outside the list.
  virtual int32_t ItemData(std::wstring_view control, int index) const = 0;
  virtual void SetItemData(std::wstring_view control, int index, int32_t data) = 0;
  // An index outside the list does nothing.
  virtual void DeleteItem(std::wstring_view control, int index) = 0;
  virtual void DeleteAllItems(std::wstring_view control) = 0;
  // The slider.
  virtual int Position(std::wstring_view control) const = 0;
  virtual void SetPosition(std::wstring_view control, int position) = 0;
  virtual std::wstring Title() const = 0;
  virtual void SetTitle(std::wstring_view title) = 0;

  // Runs task on the window's thread; safe to call from any thread and never
  // waits for the window's thread.
  virtual void Post(std::function<void()> task) = 0;

  // Binds the handler of one event of one control, by control name.
  void On(std::wstring_view control, FormEvent event, Handler handler) {
    handlers_[{std::wstring(control), event}] = std::move(handler);
  }
  bool HasHandler(std::wstring_view control, FormEvent event) const {
    return handlers_.count({std::wstring(control), event}) > 0;
  }
  // Called by the views when an event happens.
  void Raise(std::wstring_view control, FormEvent event) {
    auto it = handlers_.find({std::wstring(control), event});
    if (it != handlers_.end() && it->second) it->second();
  }

 private:
  std::map<std::pair<std::wstring, FormEvent>, Handler> handlers_;
};

}  // namespace ravelin
