#include "gamelink/map_names.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace ravelin {
namespace {

TEST(MapNameTableTest, EightyEightDistinctPairs) {
  const auto table = MapNameTable();
  EXPECT_EQ(table.size(), 88u);
  std::set<std::pair<int32_t, int32_t>> pairs;
  int beaches = 0;
  for (const MapNameRow& row : table) {
    EXPECT_TRUE(pairs.insert({row.group, row.number}).second) << row.group << "/" << row.number;
    EXPECT_FALSE(row.name.empty());
    if (row.name == L"海滩") ++beaches;
    for (int32_t empty : {9, 11, 18, 19, 24, 25, 26, 27, 28, 29, 30, 31}) {
      EXPECT_NE(row.group, empty);
    }
  }
  EXPECT_EQ(beaches, 2);
}

TEST(MapNameTableTest, Lookups) {
  const struct {
    int32_t group, number;
    std::optional<std::wstring_view> name;
  } cases[] = {
      {1, 1, L"无名村"},      {1, 6, L"狼穴"},          {2, 10, L"蛙洞"},
      {23, 2, L"练级天堂"},   {34, 1, L"海滩"},         {35, 2, L"海滩"},
      {35, 1, L"新月村"},     {46, 2, L"地下古道四层"}, {51, 1, L"死亡巢穴"},
      {23, 1, std::nullopt},  {1, 7, std::nullopt},     {0, 0, std::nullopt},
      {-1, -1, std::nullopt}, {9, 1, std::nullopt},     {52, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapName(c.group, c.number), c.name) << c.group << "/" << c.number;
  }
}

TEST(LocationTextTest, NameBlankXCommaY) {
  EXPECT_EQ(LocationText(L"无名村", 120, 87), L"无名村 120,87");
  EXPECT_EQ(LocationText(L"海滩", -3, 0), L"海滩 -3,0");
  EXPECT_EQ(LocationText(L"蛙洞", 2147483647, -2147483647 - 1), L"蛙洞 2147483647,-2147483648");
}

}  // namespace
}  // namespace ravelin
