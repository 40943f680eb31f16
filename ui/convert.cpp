#include "ui/convert.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace ravelin {
namespace {

bool IsSpace(wchar_t c) {
  return c == L' ' || (c >= L'\t' && c <= L'\r');
}
bool IsDigit(wchar_t c) {
  return c >= L'0' && c <= L'9';
}

// The lead-in that atof and atoi share: white space, then one optional sign.
// Returns whether the sign was a minus; i ends on the first character after.
bool SkipSpaceAndSign(std::wstring_view text, size_t& i) {
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) return text[i++] == L'-';
  return false;
}

}  // namespace

std::wstring FoldFullWidth(std::wstring_view text) {
  std::wstring out(text);
  for (wchar_t& c : out) {
    if (c >= 0xFF01 && c <= 0xFF5E) {
      c = static_cast<wchar_t>(c - 0xFF01 + 0x21);
    } else if (c == 0x3000) {
      c = L' ';
    }
  }
  return out;
}

std::optional<double> LeadingNumber(std::wstring_view raw) {
  const std::wstring text = FoldFullWidth(raw);
  size_t i = 0;
  const bool negative = SkipSpaceAndSign(text, i);
  // Gather the digits into a plain ASCII string for from_chars, which never
  // looks at the locale.
  std::string number;
  int intDigits = 0;         // significant digits before the point
  int leadingFracZeros = 0;  // zeros after the point before the first significant digit
  bool seenSignificant = false;
  while (i < text.size() && IsDigit(text[i])) {
    if (text[i] != L'0' || seenSignificant) {
      seenSignificant = true;
      ++intDigits;
    }
    number.push_back(static_cast<char>(text[i++]));
  }
  bool anyDigit = !number.empty();
  if (i < text.size() && text[i] == L'.') {
    size_t j = i + 1;
    std::string fraction;
    while (j < text.size() && IsDigit(text[j])) {
      if (!seenSignificant) {
        if (text[j] == L'0') {
          ++leadingFracZeros;
        } else {
          seenSignificant = true;
        }
      }
      fraction.push_back(static_cast<char>(text[j++]));
    }
    if (anyDigit || !fraction.empty()) {
      number.push_back('.');
      number.append(fraction);
      anyDigit = true;
      i = j;
    }
  }
  if (!anyDigit) return std::nullopt;
  long long exponent = 0;
  if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == L'+' || text[j] == L'-')) {
      expNegative = text[j] == L'-';
      ++j;
    }
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) {
        if (exponent < 100000) exponent = exponent * 10 + (text[j] - L'0');
        ++j;
      }
      if (expNegative) exponent = -exponent;
      number.push_back('e');
      number.append(std::to_string(exponent));
    }
  }
  if (number.front() == '.') number = std::string("0") + number;
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Overflow gives HUGE_VAL and underflow 0, as atof does. The decimal
    // position of the first significant digit tells which one happened.
    const long long magnitude =
        exponent + (intDigits > 0 ? intDigits : -static_cast<long long>(leadingFracZeros));
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

double TextToNumber(std::wstring_view text) {
  return LeadingNumber(text).value_or(0.0);
}

int32_t NumberToInt32(double value) {
  int64_t wide;
  if (std::isnan(value) || std::fabs(value) >= 9223372036854775808.0) {
    wide = std::numeric_limits<int64_t>::min();
  } else {
    wide = static_cast<int64_t>(value);  // truncates toward zero
  }
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

int32_t TextToInt32(std::wstring_view text) {
  return NumberToInt32(TextToNumber(text));
}

bool StartsWithNumber(std::wstring_view text) {
  return LeadingNumber(text).has_value();
}

std::wstring Int32ToText(int32_t value) {
  return std::to_wstring(value);
}

int ByteInputValue(std::wstring_view text) {
  size_t i = 0;
  const bool negative = SkipSpaceAndSign(text, i);
  long long value = 0;
  while (i < text.size() && IsDigit(text[i])) {
    value = value * 10 + (text[i++] - L'0');
    if (value > 255) value = 256;  // anything above 255 clamps the same way
  }
  if (negative || value < 0) return 0;
  return value > 255 ? 255 : static_cast<int>(value);
}

std::wstring ByteInputText(std::wstring_view text) {
  const int value = ByteInputValue(text);
  return value == 0 ? std::wstring() : std::to_wstring(value);
}

bool ByteInputAccepts(wchar_t typed, size_t currentLength, size_t maxLength) {
  if (typed < 0x20 || typed == 0x7F) return true;
  if (!IsDigit(typed)) return false;
  return maxLength == 0 || currentLength < maxLength;
}

}  // namespace ravelin
