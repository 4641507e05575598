#pragma once
// Numbers as scripts write and show them. Conversions behave as the C library's
// text-to-number functions in the "C" locale, whatever locale the process has.
#include <cstdint>
#include <string>
#include <string_view>

namespace ksx {

// Leading white space, an optional sign, digits with an optional fraction and an
// optional exponent; whatever follows is ignored. 0 when no number starts the text.
// With `dExponent` the letters d and D mark an exponent like e and E.
double TextToDouble(std::string_view text, bool dExponent = false);

// Leading white space, an optional sign and decimal digits; saturates at the 64-bit
// bounds instead of overflowing. 0 when no number starts the text.
int64_t TextToInteger(std::string_view text);

// "%d" when the value equals its truncation to a 32-bit integer, else "%.12g".
std::string FormatNumber(double value);

}  // namespace ksx
