// Conversions between control text and the numbers moved to and from the game.
// Control text is UTF-16 inside the program (W APIs), held as std::wstring.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ravelin {

// Full-width forms U+FF01..U+FF5E fold to ASCII 0x21..0x7E and U+3000 to a
// space; this is what folding the GBK codes A3A1..A3FE and A1A1 gives.
std::wstring FoldFullWidth(std::wstring_view text);

// The leading decimal number of the text by the C library's atof rules
// (white space, sign, digits, point, fraction, exponent), 0 when there is none.
// Independent of any locale.
double TextToNumber(std::wstring_view text);
// The same, nothing when the text has no number in front.
std::optional<double> LeadingNumber(std::wstring_view text);

// Truncates toward zero to 64 bits (2^63 or more in magnitude, NaN included,
// gives INT64_MIN) and keeps the low 32 bits.
int32_t NumberToInt32(double value);

int32_t TextToInt32(std::wstring_view text);

// Whether the text has a number in front, digits in ASCII or full-width form.
// A box whose text has none ("-", " ", "x5", a word) holds no number yet:
// the editors write nothing for it rather than the 0 that TextToInt32 gives.
bool StartsWithNumber(std::wstring_view text);

std::wstring Int32ToText(int32_t value);

// The leading integer by atoi rules (white space, sign, digits), clamped
// to 0..255; used by the byte-input boxes.
int ByteInputValue(std::wstring_view text);
// The text a byte-input box holds after losing the focus: the clamped value
// in plain digits, and 0 as the empty text.
std::wstring ByteInputText(std::wstring_view text);
// Whether a typed character reaches a byte-input box: digits and control
// characters (editing keys) pass; with a length limit, a digit only while
// the text is shorter than the limit (0 for no limit).
bool ByteInputAccepts(wchar_t typed, size_t currentLength, size_t maxLength);

}  // namespace ravelin
