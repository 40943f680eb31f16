// The main window's controls, one row each, in the order they are created
// (which is also the tab order). Coordinates are relative to the parent:
// the window's client area, the tab control, or a group box's outer corner.
#include "ui/control_table.h"

#include <array>

namespace ravelin {
namespace {

constexpr std::wstring_view kAboutText =
    L"\r\n"
    L"                          关于本修改器\r\n"
    L"\r\n"
    L" 1.保护栏：设置当前血、蓝保护数值，小于等于当前血、蓝值时，自动回复\r\n"
    L" 2.全屏清怪1：开启后，走到哪杀到哪。适用于麒麟传说第一、第二补丁\r\n"
    L"   全屏清怪2：适用于麒麟传说第三补丁\r\n"
    L"   隐身模式，开启后隐身。\r\n"
    L" 3.经验倍数1：快速升级模式，最大倍数255.适用同全屏清怪1\r\n"
    L"   经验倍数2：适用同全屏清怪2\r\n"
    L" 4.刀刀斩空：开启战士技能。刀刀烈火同属其阵线。二者不可同时开启。\r\n"
    L" 5."
    L"传送：先记录要传送的坐标，然后按传送键传送，跨地图传送暂未实现。不支持部分LP修改版，地图名显"
    L"示异常。\r\n"
    L" 6.人物属性：先读取数据，然后直接输入数据修改即可\r\n"
    L" 7.物品修改：先选择要修改的道具栏物品，然后直接输入数据修改。\r\n"
    L" 8.金钱倍数1：适用同全屏清怪1\r\n"
    L"   金钱倍数2：适用同全屏清怪2  \r\n"
    L" 9.倍数*100\r\n"
    L" 10.凡加入防BT的版本虽适用本修改器，但修改后会出现属性还原的情况\r\n"
    L" 11.本修改器适用于无忧3.0.51，麒麟传说，天王封魔，永恒传说，星星版，三年版等等";

// clang-format off
constexpr ControlRow kControls[] = {
{L"选择夹1", ControlKind::kTab, L"", -1, 0, 0, 440, 400, L"", FontId::kKai14, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"标签8", ControlKind::kLabel, L"", -1, 0, 400, 440, 24, L"", FontId::kKai12, kDefaultColour, kDefaultColour, kBorder | kGradient, FormEvent::kNone},
    {L"分组框1", ControlKind::kGroupBox, L"选择夹1", 0, 13, 31, 187, 170, L"人物信息", FontId::kKai14, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"分组框2", ControlKind::kGroupBox, L"选择夹1", 0, 213, 31, 195, 89, L"保护", FontId::kKai14, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"标签1", ControlKind::kLabel, L"选择夹1", 0, 24, 50, 80, 24, L"人物等级：", FontId::kKai12, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"标签_等级", ControlKind::kLabel, L"选择夹1", 0, 105, 50, 80, 24, L"0", FontId::kKai14, Rgb(0x800080), kDefaultColour, 0, FormEvent::kNone},
    {L"标签6", ControlKind::kLabel, L"选择夹1", 0, 305, 52, 16, 24, L"≤ ", FontId::kKai14, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"标签2", ControlKind::kLabel, L"选择夹1", 0, 24, 75, 80, 24, L"人物经验：", FontId::kKai12, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"标签3", ControlKind::kLabel, L"选择夹1", 0, 24, 100, 80, 24, L"人物HP：", FontId::kKai12, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"分组框3", ControlKind::kGroupBox, L"选择夹1", 0, 213, 120, 195, 229, L"特殊", FontId::kKai14, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"标签4", ControlKind::kLabel, L"选择夹1", 0, 24, 125, 80, 24, L"人物MP：", FontId::kKai12, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"分组框4", ControlKind::kGroupBox, L"选择夹1", 0, 13, 201, 187, 148, L"传送", FontId::kKai14, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"标签56", ControlKind::kLabel, L"选择夹1", 0, 213, 350, 43, 24, L"联系我：", FontId::kSystem, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"超级链接框1", ControlKind::kHyperlink, L"选择夹1", 0, 256, 350, 168, 24, L"报告问题（见玩家指南）", FontId::kSong12, kDefaultColour, kDefaultColour, 0, FormEvent::kClicked},
    {L"标签31", ControlKind::kLabel, L"选择夹1", 0, 13, 352, 186, 40, L"", FontId::kKai20, kDefaultColour, kDefaultColour, kCentred | kBorder | kGradient, FormEvent::kNone},
    {L"标签_经验", ControlKind::kLabel, L"分组框1", 0, 92, 44, 80, 24, L"0", FontId::kKai14, Rgb(0x0060C0), kDefaultColour, 0, FormEvent::kNone},
    {L"标签_HP", ControlKind::kLabel, L"分组框1", 0, 92, 69, 80, 24, L"0/0", FontId::kKai14, Rgb(0xFF0000), kDefaultColour, 0, FormEvent::kNone},
    {L"标签_MP", ControlKind::kLabel, L"分组框1", 0, 92, 94, 80, 24, L"0/0", FontId::kKai14, Rgb(0x0000FF), kDefaultColour, 0, FormEvent::kNone},
    {L"标签11", ControlKind::kLabel, L"分组框1", 0, 11, 117, 80, 24, L"人物金钱：", FontId::kKai12, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"标签_金钱", ControlKind::kLabel, L"分组框1", 0, 92, 117, 80, 24, L"0", FontId::kKai14, Rgb(0xFF8000), kDefaultColour, 0, FormEvent::kNone},
    {L"标签9", ControlKind::kLabel, L"分组框1", 0, 11, 141, 80, 24, L"人物负重：", FontId::kKai12, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"标签_负重", ControlKind::kLabel, L"分组框1", 0, 92, 141, 80, 24, L"0", FontId::kKai14, Rgb(0xFF5080), kDefaultColour, 0, FormEvent::kNone},
    {L"选择框_HP保护", ControlKind::kCheckBox, L"分组框2", 0, 19, 21, 80, 24, L"HP保护", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"编辑框1", ControlKind::kEdit, L"分组框2", 0, 111, 21, 70, 24, L"1", FontId::kKai14, Rgb(0x000000), Rgb(0xFF0000), kCentred | kFeature, FormEvent::kNone},
    {L"选择框_MP保护", ControlKind::kCheckBox, L"分组框2", 0, 19, 49, 80, 24, L"MP保护", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"标签7", ControlKind::kLabel, L"分组框2", 0, 92, 49, 16, 24, L"≤ ", FontId::kKai14, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框2", ControlKind::kEdit, L"分组框2", 0, 111, 49, 70, 24, L"1", FontId::kKai14, Rgb(0x000000), Rgb(0x0060C0), kCentred | kFeature, FormEvent::kNone},
    {L"选择框_刀刀斩空", ControlKind::kCheckBox, L"分组框3", 0, 19, 16, 80, 24, L"刀刀斩空", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"选择框_隐身模式", ControlKind::kCheckBox, L"分组框3", 0, 110, 16, 80, 24, L"隐身模式", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"选择框_震气斩", ControlKind::kCheckBox, L"分组框3", 0, 19, 47, 80, 24, L"震气斩", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"选择框_刀刀烈火", ControlKind::kCheckBox, L"分组框3", 0, 110, 47, 80, 24, L"刀刀烈火", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"选择框_全屏清怪", ControlKind::kCheckBox, L"分组框3", 0, 19, 78, 80, 24, L"全屏清怪1", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"选择框_全屏清怪2", ControlKind::kCheckBox, L"分组框3", 0, 110, 78, 80, 24, L"全屏清怪2", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"选择框_经验倍数1", ControlKind::kCheckBox, L"分组框3", 0, 19, 109, 80, 24, L"经验倍数1", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"编辑框_经验倍数1", ControlKind::kEdit, L"分组框3", 0, 110, 109, 70, 24, L"1", FontId::kKai14, Rgb(0x000000), Rgb(0xFF5080), kCentred | kByteInput | kMaxLength3 | kFeature, FormEvent::kContentChanged},
    {L"选择框_经验倍数2", ControlKind::kCheckBox, L"分组框3", 0, 19, 137, 80, 24, L"经验倍数2", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"编辑框_经验倍数2", ControlKind::kEdit, L"分组框3", 0, 110, 137, 70, 24, L"1", FontId::kKai14, Rgb(0x000000), Rgb(0xFF5080), kCentred | kByteInput | kMaxLength3 | kFeature, FormEvent::kContentChanged},
    {L"选择框_金钱倍数1", ControlKind::kCheckBox, L"分组框3", 0, 19, 165, 80, 24, L"金钱倍数1", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"编辑框_金钱倍数1", ControlKind::kEdit, L"分组框3", 0, 110, 165, 70, 24, L"1", FontId::kKai14, Rgb(0x000000), Rgb(0xFF8000), kCentred | kByteInput | kMaxLength3 | kFeature, FormEvent::kContentChanged},
    {L"选择框_金钱倍数2", ControlKind::kCheckBox, L"分组框3", 0, 19, 193, 80, 24, L"金钱倍数2", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"编辑框_金钱倍数2", ControlKind::kEdit, L"分组框3", 0, 110, 193, 70, 24, L"1", FontId::kKai14, Rgb(0x000000), Rgb(0xFF8000), kCentred | kByteInput | kFeature, FormEvent::kContentChanged},
    {L"按钮_记录", ControlKind::kButton, L"分组框4", 0, 118, 14, 64, 32, L"记录坐标", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"列表框1", ControlKind::kListBox, L"分组框4", 0, 3, 16, 112, 100, L"", FontId::kKai12, Rgb(0x0088FF), Rgb(0xFFFFFF), kFeature, FormEvent::kNone},
    {L"按钮_删除", ControlKind::kButton, L"分组框4", 0, 118, 47, 64, 32, L"删除坐标", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"按钮_传送", ControlKind::kButton, L"分组框4", 0, 118, 80, 64, 32, L"传送坐标", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"标签27", ControlKind::kLabel, L"分组框4", 0, 3, 119, 64, 24, L"所在地图：", FontId::kKai12, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"标签28", ControlKind::kLabel, L"分组框4", 0, 67, 119, 110, 24, L"", FontId::kKai12, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"按钮_读取数据", ControlKind::kButton, L"选择夹1", 1, 265, 29, 80, 24, L"读取数据", FontId::kKai14, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"分组框5", ControlKind::kGroupBox, L"选择夹1", 1, 13, 31, 250, 360, L"人物属性", FontId::kKai14, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"图片框3", ControlKind::kPicture, L"选择夹1", 1, 265, 56, 170, 334, L"", FontId::kSystem, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"标签10", ControlKind::kLabel, L"分组框5", 1, 13, 25, 60, 24, L"等级", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_等级", ControlKind::kEdit, L"分组框5", 1, 75, 25, 148, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x0060C0), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签16", ControlKind::kLabel, L"分组框5", 1, 13, 50, 60, 24, L"金钱", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_金钱", ControlKind::kEdit, L"分组框5", 1, 75, 50, 148, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xFFFF00), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签12", ControlKind::kLabel, L"分组框5", 1, 13, 75, 60, 24, L"HP", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_HP", ControlKind::kEdit, L"分组框5", 1, 75, 75, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xFF0000), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签29", ControlKind::kLabel, L"分组框5", 1, 140, 75, 18, 24, L"/", FontId::kSystem, Rgb(0x000000), Rgb(0x808000), kCentred, FormEvent::kNone},
    {L"编辑框_HPMAX", ControlKind::kEdit, L"分组框5", 1, 158, 75, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xFF0000), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签14", ControlKind::kLabel, L"分组框5", 1, 13, 100, 60, 24, L"MP", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_MP", ControlKind::kEdit, L"分组框5", 1, 75, 100, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x0088FF), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签5", ControlKind::kLabel, L"分组框5", 1, 140, 100, 18, 24, L"/", FontId::kSystem, Rgb(0x000000), Rgb(0x808000), kCentred, FormEvent::kNone},
    {L"编辑框_MPMAX", ControlKind::kEdit, L"分组框5", 1, 158, 100, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x0088FF), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签17", ControlKind::kLabel, L"分组框5", 1, 13, 125, 60, 24, L"攻击", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_攻击小", ControlKind::kEdit, L"分组框5", 1, 75, 125, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xFF5080), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签21", ControlKind::kLabel, L"分组框5", 1, 140, 125, 18, 24, L"/", FontId::kSystem, Rgb(0x000000), Rgb(0x808000), kCentred, FormEvent::kNone},
    {L"编辑框_攻击大", ControlKind::kEdit, L"分组框5", 1, 158, 125, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xFF5080), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签18", ControlKind::kLabel, L"分组框5", 1, 13, 150, 60, 24, L"魔法", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_魔法小", ControlKind::kEdit, L"分组框5", 1, 75, 150, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x0060C0), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签22", ControlKind::kLabel, L"分组框5", 1, 140, 150, 18, 24, L"/", FontId::kSystem, Rgb(0x000000), Rgb(0x808000), kCentred, FormEvent::kNone},
    {L"编辑框_魔法大", ControlKind::kEdit, L"分组框5", 1, 158, 150, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x0060C0), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签19", ControlKind::kLabel, L"分组框5", 1, 13, 175, 60, 24, L"防御", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_防御小", ControlKind::kEdit, L"分组框5", 1, 75, 175, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xD8D800), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签23", ControlKind::kLabel, L"分组框5", 1, 140, 175, 18, 24, L"/", FontId::kSystem, Rgb(0x000000), Rgb(0x808000), kCentred, FormEvent::kNone},
    {L"编辑框_防御大", ControlKind::kEdit, L"分组框5", 1, 158, 175, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xD8D800), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签20", ControlKind::kLabel, L"分组框5", 1, 13, 200, 60, 23, L"魔防", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_魔防小", ControlKind::kEdit, L"分组框5", 1, 75, 200, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x008000), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签24", ControlKind::kLabel, L"分组框5", 1, 140, 200, 18, 24, L"/", FontId::kSystem, Rgb(0x000000), Rgb(0x808000), kCentred, FormEvent::kNone},
    {L"编辑框_魔防大", ControlKind::kEdit, L"分组框5", 1, 158, 200, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x008000), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签25", ControlKind::kLabel, L"分组框5", 1, 13, 224, 60, 24, L"躲避", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"单选框_低", ControlKind::kRadio, L"分组框5", 1, 75, 224, 48, 24, L"低", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"单选框_高", ControlKind::kRadio, L"分组框5", 1, 142, 224, 48, 24, L"高", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"标签26", ControlKind::kLabel, L"分组框5", 1, 13, 249, 60, 24, L"准确", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"单选框_一般", ControlKind::kRadio, L"分组框5", 1, 75, 249, 65, 24, L"一般", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"单选框_很好", ControlKind::kRadio, L"分组框5", 1, 142, 249, 80, 24, L"很好", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"编辑框_负重", ControlKind::kEdit, L"分组框5", 1, 75, 273, 148, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xFF80C0), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签30", ControlKind::kLabel, L"分组框5", 1, 13, 274, 60, 24, L"负重", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"标签15", ControlKind::kLabel, L"分组框5", 1, 13, 298, 60, 24, L"技能点", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_技能点", ControlKind::kEdit, L"分组框5", 1, 75, 298, 148, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x606060), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签13", ControlKind::kLabel, L"分组框5", 1, 13, 323, 60, 24, L"属性点", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_属性点", ControlKind::kEdit, L"分组框5", 1, 75, 323, 148, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x80E000), kCentred | kFeature, FormEvent::kContentChanged},
    {L"分组框6", ControlKind::kGroupBox, L"选择夹1", 2, 13, 31, 305, 350, L"", FontId::kSystem, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
    {L"图片框5", ControlKind::kPicture, L"选择夹1", 2, 320, 37, 113, 343, L"", FontId::kSystem, kDefaultColour, Rgb(0x0060C0), 0, FormEvent::kNone},
    {L"标签32", ControlKind::kLabel, L"分组框6", 2, 10, 21, 50, 20, L"道具栏", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"组合框_道具栏", ControlKind::kDropList, L"分组框6", 2, 61, 21, 85, 20, L"", FontId::kKai14, kDefaultColour, kDefaultColour, kFeature, FormEvent::kSelectionChanged},
    {L"标签51", ControlKind::kLabel, L"分组框6", 2, 153, 21, 57, 20, L"附加技能", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"组合框_附加技能", ControlKind::kDropList, L"分组框6", 2, 209, 21, 85, 20, L"", FontId::kKai14, kDefaultColour, kDefaultColour, kFeature, FormEvent::kSelectionChanged},
    {L"标签34", ControlKind::kLabel, L"分组框6", 2, 20, 68, 55, 24, L"HP+", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_HPP", ControlKind::kEdit, L"分组框6", 2, 76, 68, 75, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xFF0000), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签35", ControlKind::kLabel, L"分组框6", 2, 150, 68, 31, 24, L"MP+", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_MPP", ControlKind::kEdit, L"分组框6", 2, 181, 68, 85, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x0060C0), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签36", ControlKind::kLabel, L"分组框6", 2, 20, 93, 55, 24, L"攻击", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_APMIN", ControlKind::kEdit, L"分组框6", 2, 76, 93, 75, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xFFA8FF), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签46", ControlKind::kLabel, L"分组框6", 2, 151, 93, 30, 24, L"/", FontId::kSystem, Rgb(0x000000), Rgb(0xC06000), kCentred, FormEvent::kNone},
    {L"编辑框_APMAX", ControlKind::kEdit, L"分组框6", 2, 181, 93, 85, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xFFA8FF), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签38", ControlKind::kLabel, L"分组框6", 2, 20, 118, 55, 24, L"魔法", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_魔法MIN", ControlKind::kEdit, L"分组框6", 2, 76, 118, 75, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x0088FF), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签47", ControlKind::kLabel, L"分组框6", 2, 151, 118, 30, 24, L"/", FontId::kSystem, Rgb(0x000000), Rgb(0xC06000), kCentred, FormEvent::kNone},
    {L"编辑框_魔法MAX", ControlKind::kEdit, L"分组框6", 2, 181, 118, 85, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x0088FF), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签37", ControlKind::kLabel, L"分组框6", 2, 20, 143, 55, 24, L"防御", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_防御MIN", ControlKind::kEdit, L"分组框6", 2, 76, 143, 75, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xFF80C0), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签48", ControlKind::kLabel, L"分组框6", 2, 151, 143, 30, 24, L"/", FontId::kSystem, Rgb(0x000000), Rgb(0xC06000), kCentred, FormEvent::kNone},
    {L"编辑框_防御MAX", ControlKind::kEdit, L"分组框6", 2, 181, 143, 85, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xFF80C0), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签39", ControlKind::kLabel, L"分组框6", 2, 20, 168, 55, 24, L"魔防", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_魔防min", ControlKind::kEdit, L"分组框6", 2, 76, 168, 75, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xD8D800), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签49", ControlKind::kLabel, L"分组框6", 2, 151, 168, 30, 24, L"/", FontId::kSystem, Rgb(0x000000), Rgb(0xC06000), kCentred, FormEvent::kNone},
    {L"编辑框_魔防MAX", ControlKind::kEdit, L"分组框6", 2, 181, 168, 85, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xD8D800), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签40", ControlKind::kLabel, L"分组框6", 2, 20, 193, 55, 24, L"躲避", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_躲避", ControlKind::kEdit, L"分组框6", 2, 76, 193, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x5830E0), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签41", ControlKind::kLabel, L"分组框6", 2, 145, 193, 55, 24, L"吸血", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_吸血", ControlKind::kEdit, L"分组框6", 2, 201, 193, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x5830E0), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签42", ControlKind::kLabel, L"分组框6", 2, 20, 218, 55, 24, L"麻痹", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_麻痹", ControlKind::kEdit, L"分组框6", 2, 76, 218, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x0088FF), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签43", ControlKind::kLabel, L"分组框6", 2, 145, 218, 55, 24, L"幸运", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_幸运", ControlKind::kEdit, L"分组框6", 2, 201, 218, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x0088FF), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签44", ControlKind::kLabel, L"分组框6", 2, 20, 243, 55, 24, L"攻", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_攻", ControlKind::kEdit, L"分组框6", 2, 76, 243, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x00FF00), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签45", ControlKind::kLabel, L"分组框6", 2, 145, 243, 55, 24, L"魔", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_魔", ControlKind::kEdit, L"分组框6", 2, 201, 243, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0x00FF00), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签52", ControlKind::kLabel, L"分组框6", 2, 20, 268, 55, 24, L"等级", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_所需等级", ControlKind::kEdit, L"分组框6", 2, 76, 268, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xFF5080), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签53", ControlKind::kLabel, L"分组框6", 2, 145, 268, 55, 24, L"锻造", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_锻造", ControlKind::kEdit, L"分组框6", 2, 201, 268, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xFF5080), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签54", ControlKind::kLabel, L"分组框6", 2, 20, 293, 55, 24, L"附加特性", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"单选框_快攻", ControlKind::kRadio, L"分组框6", 2, 86, 295, 55, 24, L"快攻", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"单选框_急攻", ControlKind::kRadio, L"分组框6", 2, 147, 295, 55, 24, L"急攻", FontId::kKai12, kDefaultColour, kDefaultColour, kFeature, FormEvent::kClicked},
    {L"标签55", ControlKind::kLabel, L"分组框6", 2, 20, 317, 55, 24, L"重量", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_重量", ControlKind::kEdit, L"分组框6", 2, 76, 317, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xFF0000), kCentred | kFeature, FormEvent::kContentChanged},
    {L"标签50", ControlKind::kLabel, L"分组框6", 2, 145, 317, 55, 24, L"准确", FontId::kKai12, kDefaultColour, kDefaultColour, kCentred, FormEvent::kNone},
    {L"编辑框_准确", ControlKind::kEdit, L"分组框6", 2, 201, 317, 65, 24, L"0", FontId::kKai14, Rgb(0x000000), Rgb(0xFF0000), kCentred | kFeature, FormEvent::kContentChanged},
    {L"编辑框_关于本修改器", ControlKind::kEdit, L"选择夹1", 3, 7, 30, 424, 306, kAboutText, FontId::kSong12, Rgb(0x000000), Rgb(0x00FF00), kMultiLine, FormEvent::kNone},
    {L"滑块条1", ControlKind::kSlider, L"选择夹1", 3, 76, 344, 360, 40, L"", FontId::kSystem, kDefaultColour, kDefaultColour, 0, FormEvent::kContentChanged},
    {L"标签33", ControlKind::kLabel, L"选择夹1", 3, 8, 346, 63, 34, L"窗口透明", FontId::kKai14, kDefaultColour, kDefaultColour, 0, FormEvent::kNone},
};
// clang-format on

constexpr bool IsFeature(const ControlRow& row) {
  return (row.flags & kFeature) != 0;
}
constexpr bool IsFeatureCheckBox(const ControlRow& row) {
  return IsFeature(row) && row.kind == ControlKind::kCheckBox;
}

constexpr size_t CountRows(bool (*keep)(const ControlRow&)) {
  size_t count = 0;
  for (const ControlRow& row : kControls) count += keep(row) ? 1 : 0;
  return count;
}

// The names of the rows kept, computed with the table, so a list can never
// miss a row or keep a stale one.
template <size_t N>
constexpr std::array<std::wstring_view, N> RowNames(bool (*keep)(const ControlRow&)) {
  std::array<std::wstring_view, N> names{};
  size_t next = 0;
  for (const ControlRow& row : kControls) {
    if (keep(row)) names[next++] = row.name;
  }
  return names;
}

constexpr auto kFeatureControls = RowNames<CountRows(IsFeature)>(IsFeature);
constexpr auto kFeatureCheckBoxes = RowNames<CountRows(IsFeatureCheckBox)>(IsFeatureCheckBox);

constexpr std::wstring_view kTabCaptions[] = {L"基础修改", L"人物属性修改", L"物品属性修改",
                                              L"关于本修改器"};

constexpr std::wstring_view kSkillNames[] = {
    L"无",     L"精神打击", L"斩空",     L"火龙剑", L"震气斩", L"",       L"",         L"精神之盾",
    L"回生术", L"精灵召唤", L"冰雪寒空", L"雷电术", L"怒石",   L"疾风阵", L"疾风奔驰", L"太极炎阵"};

// Row r and column c (from 1) is slot 6 * (r - 1) + (c - 1): "第r行第c个".
constexpr auto kSlotNames = [] {
  std::array<std::wstring_view, 36> names{};
  constexpr std::wstring_view kAll[] = {
      L"第1行第1个", L"第1行第2个", L"第1行第3个", L"第1行第4个", L"第1行第5个", L"第1行第6个",
      L"第2行第1个", L"第2行第2个", L"第2行第3个", L"第2行第4个", L"第2行第5个", L"第2行第6个",
      L"第3行第1个", L"第3行第2个", L"第3行第3个", L"第3行第4个", L"第3行第5个", L"第3行第6个",
      L"第4行第1个", L"第4行第2个", L"第4行第3个", L"第4行第4个", L"第4行第5个", L"第4行第6个",
      L"第5行第1个", L"第5行第2个", L"第5行第3个", L"第5行第4个", L"第5行第5个", L"第5行第6个",
      L"第6行第1个", L"第6行第2个", L"第6行第3个", L"第6行第4个", L"第6行第5个", L"第6行第6个"};
  for (size_t i = 0; i < names.size(); ++i) names[i] = kAll[i];
  return names;
}();

// The two gradient labels: colour stops from one end to the other.
constexpr uint32_t kStatusGradient[] = {Rgb(0x00FFFF), Rgb(0x00FF00), Rgb(0xFFFF00)};
constexpr uint32_t kAuthorGradient[] = {Rgb(0x0000FF), Rgb(0x00FF00), Rgb(0xFF0000)};

}  // namespace

std::span<const ControlRow> MainWindowControls() {
  return kControls;
}

std::span<const std::wstring_view> FeatureControls() {
  return kFeatureControls;
}

std::span<const std::wstring_view> FeatureCheckBoxes() {
  return kFeatureCheckBoxes;
}

const ControlRow* FindControl(std::wstring_view name) {
  for (const ControlRow& control : kControls) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

ControlRect ClientRect(const ControlRow& control) {
  ControlRect rect{control.x, control.y, control.w, control.h};
  // The tab control sits at the client origin, so only group boxes add an offset.
  if (const ControlRow* parent = FindControl(control.parent);
      parent && parent->kind == ControlKind::kGroupBox) {
    const ControlRect outer = ClientRect(*parent);
    rect.x += outer.x;
    rect.y += outer.y;
  }
  return rect;
}

int ScaleForDpi(int pixels, int dpi) {
  const int64_t product = static_cast<int64_t>(pixels) * dpi;
  const int64_t half = kDesignDpi / 2;
  return static_cast<int>(product >= 0 ? (product + half) / kDesignDpi
                                       : -((-product + half) / kDesignDpi));
}

ControlRect ScaleForDpi(const ControlRect& rect, int dpi) {
  const int left = ScaleForDpi(rect.x, dpi);
  const int top = ScaleForDpi(rect.y, dpi);
  return {left, top, ScaleForDpi(rect.x + rect.w, dpi) - left,
          ScaleForDpi(rect.y + rect.h, dpi) - top};
}

std::span<const uint32_t> GradientColours(std::wstring_view name) {
  if (name == L"标签8") return kStatusGradient;
  if (name == L"标签31") return kAuthorGradient;
  return {};
}

std::span<const std::wstring_view> TabCaptions() {
  return kTabCaptions;
}
std::span<const std::wstring_view> SlotNames() {
  return kSlotNames;
}
std::span<const std::wstring_view> SkillNames() {
  return kSkillNames;
}
std::span<const std::wstring_view> InitialItems(std::wstring_view name) {
  if (name == L"组合框_道具栏") return kSlotNames;
  if (name == L"组合框_附加技能") return kSkillNames;
  return {};
}
std::wstring_view AboutText() {
  return kAboutText;
}

}  // namespace ravelin
