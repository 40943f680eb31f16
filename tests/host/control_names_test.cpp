/*
 * Checks the two-way mapping between control names and numeric ids: a name gives an id of its own,
 * and the id gives back the same table row.
 */
#include "ui/control_names.h"

#include <gtest/gtest.h>

#include <set>

namespace ravelin {
namespace {

TEST(ControlNamesTest, EveryRowHasItsOwnIdAndTheIdLeadsBack) {
  std::set<int> ids;
  for (const ControlRow& control : MainWindowControls()) {
    const int id = ControlIdOf(control.name);
    ASSERT_NE(id, -1) << "no id for a table row";
    EXPECT_TRUE(ids.insert(id).second) << "two rows share an id";
    EXPECT_LT(id, 0xFFFF);  // control ids are 16-bit in WM_COMMAND
    // Compares addresses: the lookup has to return the table's own row, not a copy.
    EXPECT_EQ(ControlOfId(id), &control);
  }
}

TEST(ControlNamesTest, UnknownNamesAndIds) {
  EXPECT_EQ(ControlIdOf(L"编辑框_不存在"), -1);
  EXPECT_EQ(ControlOfId(kFirstControlId - 1), nullptr);
  EXPECT_EQ(ControlOfId(kFirstControlId + static_cast<int>(MainWindowControls().size())), nullptr);
  EXPECT_EQ(ControlOfId(1), nullptr);  // IDOK
}

}  // namespace
}  // namespace ravelin
