// The players' guide beside ravelin.exe, shown by the system's viewer for
// its type. Nothing in the folder is ever run: only the viewer the system
// has registered is started, with the guide's URL.
#pragma once

#include <string>
#include <utility>

#include "app/report_link.h"

namespace ravelin {

class Win32GuideShelf final : public GuideShelf {
 public:
  explicit Win32GuideShelf(std::wstring directory) : directory_(std::move(directory)) {}

  bool HasFile(std::wstring_view name) const override;
  bool Show(std::wstring_view name, std::wstring_view section) override;

 private:
  std::wstring directory_;
};

}  // namespace ravelin
