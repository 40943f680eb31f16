#include "gamelink/map_names.h"

#include <algorithm>
#include <array>

#include "ui/convert.h"

namespace ravelin {
namespace {

constexpr std::array<MapNameRow, 88> kMapNames = {{
    {1, 1, L"无名村"},        {1, 2, L"村外树林"},      {1, 3, L"北树林"},
    {1, 4, L"墓穴"},          {1, 5, L"南树林"},        {1, 6, L"狼穴"},
    {2, 1, L"镇安村"},        {2, 2, L"沙林"},          {2, 3, L"西蛙林"},
    {2, 4, L"镇安村后"},      {2, 5, L"蛙林中"},        {2, 6, L"塔林"},
    {2, 7, L"东蛙林"},        {2, 8, L"东沙林"},        {2, 9, L"太极塔阵"},
    {2, 10, L"蛙洞"},         {3, 1, L"齐扬城"},        {3, 2, L"城北树林"},
    {3, 3, L"蜘蛛坳"},        {3, 4, L"城东树林"},      {3, 5, L"北沼泽"},
    {3, 6, L"沼泽中"},        {4, 1, L"野猪洞"},        {5, 1, L"古墓外层"},
    {6, 1, L"魔窟"},          {7, 1, L"蜘蛛洞"},        {7, 2, L"蜘蛛王室"},
    {8, 1, L"修魔洞"},        {10, 1, L"死亡禁地"},     {12, 1, L"神秘家园"},
    {12, 2, L"南沼泽"},       {12, 3, L"家园后林"},     {12, 4, L"血蛾洞外"},
    {13, 1, L"扎克胜地"},     {13, 2, L"扎克境域"},     {14, 1, L"罗魔洞"},
    {14, 2, L"新人村"},       {15, 1, L"罗魔王室"},     {16, 1, L"霸王殿"},
    {17, 1, L"修魔王室"},     {20, 1, L"扎克大堂"},     {21, 1, L"蚁穴表层"},
    {21, 2, L"蚁穴里层"},     {21, 3, L"蚁宫"},         {22, 1, L"废庙"},
    {23, 2, L"练级天堂"},     {23, 3, L"练级天堂二"},   {23, 4, L"练级天堂三"},
    {23, 5, L"练级天堂四"},   {23, 6, L"练级天堂五"},   {32, 1, L"古墓里层"},
    {33, 1, L"小渔村"},       {33, 2, L"西草地"},       {33, 3, L"东草地"},
    {33, 4, L"地窖"},         {34, 1, L"海滩"},         {34, 2, L"枯木林"},
    {35, 1, L"新月村"},       {35, 2, L"海滩"},         {35, 3, L"新月西林"},
    {35, 4, L"新月中林"},     {35, 5, L"新月北林"},     {36, 1, L"牛魔大厅"},
    {36, 2, L"牛魔外层"},     {36, 3, L"牛魔里层"},     {37, 1, L"牛魔大殿"},
    {38, 1, L"我口岛"},       {39, 1, L"神界之路"},     {39, 2, L"神界之路二"},
    {40, 1, L"神顶"},         {40, 2, L"新手练级处"},   {41, 1, L"血蛾洞"},
    {42, 1, L"新月南林"},     {43, 1, L"幽灵山谷外"},   {43, 2, L"幽灵山谷里"},
    {43, 3, L"山谷村庄"},     {44, 1, L"栗子林外"},     {44, 2, L"栗子林里"},
    {45, 1, L"地下古道一层"}, {45, 2, L"地下古道二层"}, {46, 1, L"地下古道三层"},
    {46, 2, L"地下古道四层"}, {47, 1, L"修罗神殿"},     {48, 1, L"山谷坟场"},
    {49, 1, L"地下坟墓"},     {50, 1, L"不归路一"},     {50, 2, L"不归路二"},
    {51, 1, L"死亡巢穴"},
}};

}  // namespace

std::span<const MapNameRow> MapNameTable() {
  return kMapNames;
}

std::optional<std::wstring_view> MapName(int32_t group, int32_t number) {
  auto row = std::find_if(kMapNames.begin(), kMapNames.end(), [&](const MapNameRow& r) {
    return r.group == group && r.number == number;
  });
  if (row == kMapNames.end()) return std::nullopt;
  return row->name;
}

std::wstring LocationText(std::wstring_view mapName, int32_t x, int32_t y) {
  return std::wstring(mapName) + L" " + Int32ToText(x) + L"," + Int32ToText(y);
}

}  // namespace ravelin
