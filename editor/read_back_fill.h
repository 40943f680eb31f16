// Shows values read from the game in edit boxes. Filling a box raises its
// content-changed at once, and so its write-back; a failed read shows -1 but
// its write-back is skipped, so a game restarted between the read and the
// write never gets -1 stored over a real value.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/convert.h"
#include "ui/form.h"

namespace ravelin {

class ReadBackFill {
 public:
  void Show(Form& form, std::wstring_view box, std::optional<int32_t> value) {
    // The views raise content-changed inside SetText, so the flag covers
    // exactly the write-back of this one fill.
    suppressed_ = !value.has_value();
    form.SetText(box, Int32ToText(value.value_or(-1)));
    suppressed_ = false;
  }
  // True while a box is being filled from a failed read.
  bool WriteBackSuppressed() const { return suppressed_; }

 private:
  bool suppressed_ = false;
};

}  // namespace ravelin
