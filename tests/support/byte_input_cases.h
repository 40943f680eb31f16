// Typing into the four byte-input boxes: one table for the headless model and
// the Win32 view, which must behave alike.
#pragma once

#include <string_view>

namespace ravelin::testing {

struct ByteInputCase {
  std::wstring_view box;
  std::wstring_view typed;       // keystrokes into an emptied box; \b is Backspace
  std::wstring_view shown;       // the text after typing
  std::wstring_view afterLeave;  // the text once the focus has left the box
  int changes;                   // content-changed events while typing and leaving
};

inline constexpr ByteInputCase kByteInputCases[] = {
    {L"编辑框_经验倍数1", L"300", L"300", L"255", 4},
    {L"编辑框_经验倍数1", L"0", L"0", L"", 2},
    {L"编辑框_经验倍数1", L"007", L"007", L"7", 4},
    {L"编辑框_经验倍数1", L"1a2-.+ 3", L"123", L"123", 3},
    {L"编辑框_经验倍数2", L"12345", L"123", L"123", 3},
    {L"编辑框_经验倍数2", L"1a2-3.4", L"123", L"123", 3},
    {L"编辑框_金钱倍数1", L"99", L"99", L"99", 2},
    {L"编辑框_金钱倍数1", L"12\b", L"1", L"1", 3},
    {L"编辑框_金钱倍数2", L"12345", L"12345", L"255", 6},
    {L"编辑框_金钱倍数2", L"x", L"", L"", 0},
};

}  // namespace ravelin::testing
