// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ValueSyntax.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace zumbrelo {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::size_t SkipSpaces(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// Hex digits as a 32-bit pattern; leading zeros are fine as long as the value fits.
std::optional<std::int32_t> ParseHexDigits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(d);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  std::size_t i = SkipSpaces(text, 0);
  std::string_view rest = text.substr(i);
  if (rest.empty()) return std::nullopt;

  if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') return ParseHexDigits(rest.substr(1));
  if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
    return ParseHexDigits(rest.substr(2));

  bool negative = false;
  if (rest[0] == '+' || rest[0] == '-') {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) return std::nullopt;
  // Accumulated in 64 bits and stopped as soon as it leaves the 32-bit range, so no overflow.
  std::int64_t value = 0;
  for (char c : rest) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<bool> ParseBoolean(std::string_view text) {
  auto value = ParseInteger(text);
  if (!value) return std::nullopt;
  return *value != 0;
}

StartValue ParseStart(std::string_view text, char decimalSeparator) {
  StartValue bad;  // kind Bad
  std::size_t i = SkipSpaces(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // Mantissa: digits with at most one separator; the significant digits are collected without
  // leading zeros and `pointShift` counts the digits that stood after the separator.
  std::string digits;
  std::int64_t pointShift = 0;
  bool sawDigit = false, sawSeparator = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (IsDigit(c)) {
      sawDigit = true;
      if (sawSeparator) ++pointShift;
      if (c == '0' && digits.empty()) continue;
      digits.push_back(c);
    } else if ((c == decimalSeparator || c == '.' || c == ',') && !sawSeparator) {
      sawSeparator = true;
    } else {
      break;
    }
  }
  if (!sawDigit && !sawSeparator) return bad;

  // Exponent: digits required after "E" and its sign. Its value saturates: anything beyond a
  // few thousand already lies far outside the double range.
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool expNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      expNegative = text[i] == '-';
      ++i;
    }
    bool expDigit = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      expDigit = true;
      if (exponent < 1000000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (!expDigit) return bad;
    if (expNegative) exponent = -exponent;
  }
  i = SkipSpaces(text, i);
  if (i != text.size()) return bad;

  StartValue result;
  result.kind = StartValue::Ok;
  if (digits.empty()) {
    result.value = negative ? -0.0 : 0.0;
    return result;
  }
  // Leading zeros after the separator were dropped from `digits`, so the decimal exponent of
  // the first significant digit is: exponent - pointShift + (digits - 1).
  std::int64_t scale = exponent - pointShift;
  std::int64_t leading = scale + static_cast<std::int64_t>(digits.size()) - 1;
  if (leading > 400) {
    result.kind = StartValue::OutOfRange;
    return result;
  }
  if (leading < -400) {  // far below the smallest double: reads as zero
    result.value = negative ? -0.0 : 0.0;
    return result;
  }
  std::string number = digits;
  number += 'e';
  number += std::to_string(scale);
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                   std::chars_format::scientific);
  if (ec == std::errc::result_out_of_range) {
    if (leading > 0) {
      result.kind = StartValue::OutOfRange;
      return result;
    }
    value = 0.0;
  } else if (ec != std::errc() || ptr != number.data() + number.size() || std::isinf(value)) {
    result.kind = StartValue::OutOfRange;
    return result;
  }
  result.value = negative ? -value : value;
  return result;
}

std::string FormatStart(double value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0.0) return "0";

  // "d.dddddddddddddde±x": 15 significant digits, correctly rounded. Next to the largest double
  // those round beyond the double range and would never read back; 17 digits always do.
  char buffer[64];
  char* end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14).ptr;
  double back = 0.0;
  if (std::from_chars(buffer, end, back).ec == std::errc::result_out_of_range)
    end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 16).ptr;
  std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
  bool negative = false;
  if (!sci.empty() && sci[0] == '-') {
    negative = true;
    sci.remove_prefix(1);
  }
  std::size_t ePos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, ePos))
    if (IsDigit(c)) digits.push_back(c);
  int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  if (negative) out += '-';
  if (exponent < -4 || exponent >= 15) {
    out += digits[0];
    if (digits.size() > 1) {
      out += decimalSeparator;
      out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(exponent);
  } else if (exponent < 0) {
    out += '0';
    out += decimalSeparator;
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
      out += digits;
      out.append(intDigits - digits.size(), '0');
    } else {
      out.append(digits, 0, intDigits);
      out += decimalSeparator;
      out.append(digits, intDigits);
    }
  }
  return out;
}

std::string FormatInteger(std::int64_t value) {
  return std::to_string(value);
}

}  // namespace zumbrelo
