// A GuideShelf with the files a test gives it, recording what it was asked
// to show.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/report_link.h"

namespace ravelin::testing {

class FakeGuideShelf : public GuideShelf {
 public:
  void Put(std::wstring name) { files_.insert(std::move(name)); }
  void FailToShow() { showWorks_ = false; }
  // Each call of Show: the file and the section.
  const std::vector<std::pair<std::wstring, std::wstring>>& Shown() const { return shown_; }

  bool HasFile(std::wstring_view name) const override {
    return files_.contains(std::wstring(name));
  }
  bool Show(std::wstring_view name, std::wstring_view section) override {
    shown_.emplace_back(name, section);
    return showWorks_;
  }

 private:
  std::set<std::wstring> files_;
  bool showWorks_ = true;
  std::vector<std::pair<std::wstring, std::wstring>> shown_;
};

}  // namespace ravelin::testing
