#pragma once

#include <cstdint>
#include <string>

namespace zumbrelo {

std::string IntToStr(std::int64_t value);
// "%.*d": at least `digits` digits, zero-filled; "-" before the filled digits of a negative.
std::string FormatMinDigits(std::int64_t value, int digits);
// Fixed-point text with precision 10 and `decimals` decimals, exponent form when the integer
// part has more than 10 digits. Never reads the process locale.
std::string FormatFixed(double value, int decimals, char decimalSeparator);
// Decimal digits of an integer part, the sign not counted; 0 has one digit.
int DigitCount(std::int64_t value);

}  // namespace zumbrelo
