// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zumbrelo {

static_assert(std::numeric_limits<long double>::digits == 64,
              "number texts need the 80-bit x87 extended format");

namespace {

constexpr int kPrecision = 10;      // significant digits of the fixed-point text
constexpr int kReducedDigits = 18;  // the first reduction, ties to even

std::string UnsignedText(std::uint64_t magnitude) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
  return std::string(buf, r.ptr);
}

std::uint64_t Magnitude(std::int64_t value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

}  // namespace

std::string IntToStr(std::int64_t value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string IntegerPartText(double value) {
  if (!std::isfinite(value)) return "0";
  const double whole = std::trunc(value) + 0.0;  // + 0.0 turns -0 into 0
  if (std::fabs(whole) < 9.2e18) return IntToStr(static_cast<std::int64_t>(whole));
  // Beyond 64 bits: the double is an integer, and its exact decimal expansion is its text.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
  return std::string(buf, r.ptr);
}

std::string FormatMinDigits(std::int64_t value, int digits) {
  std::string magnitude = UnsignedText(Magnitude(value));
  if (digits > 0 && magnitude.size() < static_cast<std::size_t>(digits))
    magnitude.insert(0, static_cast<std::size_t>(digits) - magnitude.size(), '0');
  return value < 0 ? "-" + magnitude : magnitude;
}

std::string FormatFixed(double value, int decimals, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (decimals < 0) decimals = 0;
  const bool negative = std::signbit(value);

  // Step 1: 18 significant digits, ties to even (to_chars rounds the exact binary value so).
  // digits[0..17] with value = d0.d1d2... * 10^exponent.
  char digits[kReducedDigits + 1] = {};
  int exponent = 0;
  bool zero = value == 0.0;
  if (!zero) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                 std::chars_format::scientific, kReducedDigits - 1);
    // "d.ddddddddddddddddde±xx"
    int n = 0;
    const char* p = buf;
    for (; p != r.ptr && *p != 'e'; ++p)
      if (*p != '.') digits[n++] = *p;
    std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
  }

  // Step 2: half up on the magnitude, to at most 10 significant digits and at most `decimals`
  // decimals, whichever keeps fewer.
  char kept[kPrecision + 1] = {};
  int keep = 0;
  if (!zero) {
    const long long wanted = static_cast<long long>(exponent) + 1 + decimals;
    keep = wanted < kPrecision ? static_cast<int>(wanted) : kPrecision;
    if (keep < 0) {
      zero = true;
    } else {
      for (int i = 0; i < keep; ++i) kept[i] = digits[i];
      if (digits[keep] >= '5') {
        int i = keep - 1;
        while (i >= 0 && kept[i] == '9') kept[i--] = '0';
        if (i >= 0) {
          ++kept[i];
        } else {  // carried out of the leading digit: 1 followed by the zeros
          kept[0] = '1';
          for (int j = 1; j < keep; ++j) kept[j] = '0';
          if (keep == 0) keep = 1;
          ++exponent;
        }
      }
      zero = true;
      for (int i = 0; i < keep; ++i)
        if (kept[i] != '0') zero = false;
    }
  }

  std::string text;
  if (zero) {
    text = "0";
    if (decimals > 0) text += decimalSeparator;
    text.append(static_cast<std::size_t>(decimals), '0');
    return text;
  }
  if (negative) text = "-";

  // Step 5: more than 10 integer digits go into exponent form.
  if (exponent + 1 > kPrecision) {
    int last = keep;
    while (last > 1 && kept[last - 1] == '0') --last;
    text += kept[0];
    if (last > 1) {
      text += decimalSeparator;
      text.append(kept + 1, kept + last);
    }
    text += 'E';
    text += IntToStr(exponent);
    return text;
  }

  // Step 3: integer part, separator, exactly `decimals` digits; digits not kept are "0".
  const auto digitAt = [&](int position) {  // position 0 is the leading significant digit
    return position >= 0 && position < keep ? kept[position] : '0';
  };
  if (exponent < 0) {
    text += '0';
  } else {
    for (int i = 0; i <= exponent; ++i) text += digitAt(i);
  }
  if (decimals > 0) text += decimalSeparator;
  for (int i = 1; i <= decimals; ++i) text += digitAt(exponent + i);
  return text;
}

int DigitCount(double value) {
  if (!std::isfinite(value)) return 1;
  const long double magnitude = std::fabs(std::trunc(static_cast<long double>(value)));
  // Powers of ten are exact in the x87 format up to 10^27, beyond any figure of the counter.
  int count = 1;
  long double power = 10.0L;
  while (power <= magnitude) {
    ++count;
    power *= 10.0L;
  }
  return count;
}

}  // namespace zumbrelo
