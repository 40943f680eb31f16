/*
 * Pins down how typed text becomes a number and back: C-style parsing that also takes full-width
 * digits, truncation to 32 bits with wrap-around, and the clean-up of byte boxes.
 */
#include "ui/convert.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace ravelin {
namespace {

// Parsing stops at the first character that does not fit, so 12abc gives 12 and 3e+ gives 3. The
// fraction is cut off, then the low 32 bits are kept: 4294967297 is 2^32 + 1 and gives 1. Values
// beyond 64 bits, such as 1e30, give 0.
TEST(ConvertTest, TextToInt32FollowsAtofThenTruncatesAndWraps) {
  const struct {
    std::wstring_view text;
    int32_t expected;
  } cases[] = {
      {L"2.9", 2},
      {L"-2.9", -2},
      {L"1e3", 1000},
      {L"12abc", 12},
      {L"   7", 7},
      {L"\t\n+8", 8},
      {L"abc", 0},
      {L"", 0},
      {L"4294967297", 1},
      {L"2147483648", -2147483648},
      {L"-2147483649", 2147483647},
      {L"1e30", 0},
      {L"1e400", 0},
      {L".5", 0},
      {L"-.", 0},
      {L"5.", 5},
      {L"3e", 3},
      {L"3e+", 3},
      {L"2e-1x", 0},
      {L"１２３", 123},
      {L"－１２３", -123},
      {L"\u3000４５", 45},
      {L"0x10", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToInt32(c.text), c.expected) << std::wstring(c.text).c_str();
  }
}

TEST(ConvertTest, TextToNumberKeepsFractionsAndIgnoresLocale) {
  EXPECT_DOUBLE_EQ(TextToNumber(L"99.5"), 99.5);
  EXPECT_EQ(TextToInt32(L"99.5"), 99);
  EXPECT_DOUBLE_EQ(TextToNumber(L"１．５"), 1.5);
  EXPECT_TRUE(std::isinf(TextToNumber(L"1e400")));
  EXPECT_EQ(TextToNumber(L"1e-400"), 0.0);
  // A comma locale must not change the decimal point.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    EXPECT_DOUBLE_EQ(TextToNumber(L"2.25"), 2.25);
    std::setlocale(LC_ALL, "C");
  }
}

TEST(ConvertTest, NumberToInt32EdgeValues) {
  // 2^63 no longer fits a signed 64-bit integer and gives 0; -2^63 still fits, and its low 32 bits
  // are 0.
  EXPECT_EQ(NumberToInt32(9223372036854775808.0), 0);
  EXPECT_EQ(NumberToInt32(-9223372036854775808.0), 0);
  EXPECT_EQ(NumberToInt32(NAN), 0);
  EXPECT_EQ(NumberToInt32(4294967295.0), -1);
  EXPECT_EQ(NumberToInt32(-0.9), 0);
}

TEST(ConvertTest, Int32ToTextIsSignedDecimal) {
  EXPECT_EQ(Int32ToText(-1), L"-1");
  EXPECT_EQ(Int32ToText(0), L"0");
  EXPECT_EQ(Int32ToText(static_cast<int32_t>(0xFFFFFFFFu)), L"-1");
  EXPECT_EQ(Int32ToText(-2147483647 - 1), L"-2147483648");
}

// Zero and negative numbers leave the box empty, and values above 255 become 255.
TEST(ConvertTest, ByteInputClampsLikeAtoi) {
  const struct {
    std::wstring_view text;
    std::wstring_view after;
  } cases[] = {
      {L"300", L"255"}, {L"0", L""},    {L"", L""},
      {L"1.5", L"1"},   {L"12", L"12"}, {L"007", L"7"},
      {L"-5", L""},     {L" 9", L"9"},  {L"99999999999999999999", L"255"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ByteInputText(c.text), c.after) << std::wstring(c.text).c_str();
  }
  // The arguments are the typed character, the current length and the limit, where a limit of 0
  // means none; backspace passes even in a full box.
  EXPECT_TRUE(ByteInputAccepts(L'7', 0, 3));
  EXPECT_FALSE(ByteInputAccepts(L'7', 3, 3));
  EXPECT_TRUE(ByteInputAccepts(L'7', 30, 0));
  EXPECT_FALSE(ByteInputAccepts(L'a', 0, 3));
  EXPECT_FALSE(ByteInputAccepts(L'-', 0, 3));
  EXPECT_TRUE(ByteInputAccepts(L'\b', 3, 3));
}

}  // namespace
}  // namespace ravelin
