// How a control of the main window is found from outside the process: the
// Win32 view gives each control the id kFirstControlId + its row in the
// control table (GWLP_ID, so GetDlgCtrlID reads it, from any process), and
// the end-to-end driver looks the name up in the same table.
#pragma once

#include <cstddef>
#include <string_view>

#include "ui/control_table.h"

namespace ravelin {

// Above IDOK..IDCONTINUE and below the 0xFFFF a static control often uses.
constexpr int kFirstControlId = 1000;

constexpr int ControlIdOfRow(size_t row) {
  return kFirstControlId + static_cast<int>(row);
}

// The id of the named control, or -1 when the table has no such name.
inline int ControlIdOf(std::wstring_view name) {
  const ControlRow* control = FindControl(name);
  if (!control) return -1;
  return ControlIdOfRow(static_cast<size_t>(control - MainWindowControls().data()));
}

// The row of a control id, or nullptr when the id is not one of the table's.
inline const ControlRow* ControlOfId(int id) {
  const auto controls = MainWindowControls();
  if (id < kFirstControlId || id - kFirstControlId >= static_cast<int>(controls.size())) {
    return nullptr;
  }
  return &controls[static_cast<size_t>(id - kFirstControlId)];
}

}  // namespace ravelin
