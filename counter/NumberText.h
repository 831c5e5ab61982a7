// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace zumbrelo {

// These texts never read the process locale.

std::string IntToStr(std::int64_t value);
// Decimal text of the integer part, cut toward zero; exact also beyond 64 bits. Non-finite
// values give "0".
std::string IntegerPartText(double value);
// "%.*d": at least `digits` digits, zero-filled; "-" before the filled digits of a negative.
std::string FormatMinDigits(std::int64_t value, int digits);
// Fixed-point text with precision 10 and `decimals` decimals, exponent form when the integer
// part has more than 10 digits; a negative count of decimals counts as 0. NaN and infinities
// give "NAN", "INF" and "-INF".
std::string FormatFixed(double value, int decimals, char decimalSeparator);
// Decimal digits of the integer part (cut toward zero), the sign not counted; 0 has one digit.
// Counted on the value itself, so integer parts beyond 32 or 64 bits are counted right.
int DigitCount(double value);

}  // namespace zumbrelo
