// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>

namespace zumbrelo {
namespace {

// Checks the number texts of the counter: fixed decimals, zero-filled integers, the whole part of
// a double and its count of digits. The tables look mainly at rounding ties, carries, signs, NaN
// and infinity, and values too large for 64-bit integers. The results must not depend on the
// process locale, so FormatFixed takes its decimal separator as an argument.
struct FixedCase {
  double value;
  int decimals;
  char separator;
  const char* text;
};

// Ten significant digits limit the decimals of large values: 1234567.89126 has seven digits before
// the point, so three decimals remain and the fourth is filled with 0. With more than ten integer
// digits the text changes to exponent form.
TEST(FormatFixed, RoundsTo18DigitsThenHalfUpTo10DigitsOrTheDecimals) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const FixedCase cases[] = {
      {0.0, 4, '.', "0.0000"},
      {-0.0, 3, '.', "0.000"},
      {0.0011574074074074073, 4, '.', "0.0012"},
      {291.12152777777777, 4, '.', "291.1215"},
      {4075.7013888888887, 3, '.', "4075.701"},
      {657487.92430555553, 4, '.', "657487.9243"},
      {32874396.215277776, 3, '.', "32874396.220"},  // 10 significant digits, then "0"
      {1234567.89126, 4, '.', "1234567.8910"},
      {9.99995, 4, '.', "10.0000"},
      {9.99994, 4, '.', "9.9999"},
      // 1.00104999999999999538...: 18 digits give 1.00105000000000000, which rounds up.
      {1.00105, 4, '.', "1.0011"},
      {0.00005, 4, '.', "0.0001"},
      {0.00004, 4, '.', "0.0000"},
      {-0.00004, 4, '.', "0.0000"},  // rounds to zero: no sign
      {-0.00005, 4, '.', "-0.0001"},
      {-200.86226851851853, 4, '.', "-200.8623"},
      {9999999999.4, 3, '.', "9999999999.000"},
      {9999999999.5, 3, '.', "1E10"},  // the carry makes 11 integer digits
      {12345678901.5, 4, '.', "1.23456789E10"},
      {-12345678912.0, 4, '.', "-1.234567891E10"},
      {1e300, 4, '.', "1E300"},
      {2.5e-300, 4, '.', "0.0000"},
      {3.25, 3, ',', "3,250"},
      {12345678901.5, 4, ',', "1,23456789E10"},
      {12.5, 0, '.', "13"},
      {12.5, -3, '.', "13"},  // a negative count of decimals counts as 0
      {nan, 4, '.', "NAN"},
      {inf, 4, '.', "INF"},
      {-inf, 3, '.', "-INF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFixed(c.value, c.decimals, c.separator), c.text) << c.value;
}

TEST(FormatFixed, IgnoresTheProcessLocale) {
  // The returned text may be overwritten by a later setlocale call, so it is copied before the
  // locale changes.
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  // A failed setlocale leaves the locale unchanged, so the skip has nothing to restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma";
  EXPECT_EQ(FormatFixed(291.12152777777777, 4, '.'), "291.1215");
  EXPECT_EQ(FormatFixed(12345678901.5, 4, '.'), "1.23456789E10");
  std::setlocale(LC_ALL, saved.c_str());
}

// The sign is not counted in the width, so -5 with three digits is -005. The smallest 64-bit value
// is included because its absolute value does not fit the same type.
TEST(FormatMinDigits, FillsWithZerosAfterTheSign) {
  EXPECT_EQ(FormatMinDigits(7, 2), "07");
  EXPECT_EQ(FormatMinDigits(0, 3), "000");
  EXPECT_EQ(FormatMinDigits(250, 3), "250");
  EXPECT_EQ(FormatMinDigits(1234, 3), "1234");
  EXPECT_EQ(FormatMinDigits(-5, 3), "-005");
  EXPECT_EQ(FormatMinDigits(-548, 3), "-548");
  EXPECT_EQ(FormatMinDigits(std::numeric_limits<std::int64_t>::min(), 3), "-9223372036854775808");
}

// 1e20 and 2^80 do not fit a 64-bit integer, yet their digits must come out exactly. A value cut
// to zero loses its minus sign, and NaN gives 0.
TEST(IntegerPartText, CutsTowardZeroAtAnyMagnitude) {
  EXPECT_EQ(IntegerPartText(291.99), "291");
  EXPECT_EQ(IntegerPartText(-291.99), "-291");
  EXPECT_EQ(IntegerPartText(-0.5), "0");
  EXPECT_EQ(IntegerPartText(1e20), "100000000000000000000");
  EXPECT_EQ(IntegerPartText(-0x1p80), "-1208925819614629174706176");
  EXPECT_EQ(IntegerPartText(std::numeric_limits<double>::quiet_NaN()), "0");
}

// Zero and fractions below one count as one digit, matching the "0" that IntegerPartText gives.
// The sign is left out: -123.9 has 3.
TEST(DigitCount, CountsTheTruncatedIntegerPartWithoutSign) {
  const struct {
    double value;
    int digits;
  } cases[] = {{0.0, 1},   {9.999, 1},         {10.0, 2},          {-123.9, 3},
               {-0.5, 1},  {2147483647.0, 10}, {2147483648.0, 10}, {99999999999.0, 11},
               {1e22, 23}, {0x1p80, 25},       {9.2e18, 19}};
  for (const auto& c : cases) EXPECT_EQ(DigitCount(c.value), c.digits) << c.value;
}

}  // namespace
}  // namespace zumbrelo
