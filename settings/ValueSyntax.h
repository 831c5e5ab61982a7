// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zumbrelo {

// The integer syntax shared by the settings file and the settings dialog: leading spaces, then
// a signed decimal in the 32-bit range, or "$", "x", "X", "0x", "0X" and up to 32 bits of hex
// taken as a bit pattern; nothing after the last digit.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// Booleans are integers: 0 is false, any other integer true; nullopt for non-integers.
std::optional<bool> ParseBoolean(std::string_view text);

// Reading Start: a malformed text is Bad (the default applies); a well-formed number beyond the
// double range is OutOfRange (the load fails).
struct StartValue {
  enum Kind { Ok, Bad, OutOfRange } kind = Bad;
  double value = 0.0;
};
// Accepts "." and "," (and the given separator) under any locale: the syntax has no grouping
// separators, so either one is the decimal separator and a file survives a change of locale.
// "E" needs at least one exponent digit. Any well-formed number beyond the double range is
// OutOfRange, however many exponent digits it has; one far below the smallest double reads as 0.
StartValue ParseStart(std::string_view text, char decimalSeparator);

// 15 significant digits, no trailing zeros, exponent form outside 0.0001 <= |x| < 1E15, "0" for 0.
std::string FormatStart(double value, char decimalSeparator);

std::string FormatInteger(std::int64_t value);  // plain decimal, "-" when negative
inline std::string FormatBoolean(bool value) {
  return value ? "1" : "0";
}

}  // namespace zumbrelo
