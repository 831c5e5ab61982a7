// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ValueSyntax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace zumbrelo {
namespace {

// nullopt marks a text that must be refused, which keeps it apart from a text that reads as 0.
struct IntegerCase {
  const char* text;
  std::optional<std::int32_t> expected;
};

// Leading spaces are skipped, but a tab or a trailing space is refused. A sign goes with decimal
// digits only. Hexadecimal after "$", "x" or "0x" is taken as a 32-bit pattern, so "$80000000"
// gives INT32_MIN and "$FFFFFFFF" gives -1, while the decimal 2147483648 is too large and refused.
TEST(ParseInteger, AcceptsTheSharedSyntaxOnly) {
  const IntegerCase cases[] = {
      {"0", 0},
      {"300", 300},
      {"   300", 300},
      {"+300", 300},
      {"-300", -300},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"0000000000000000000000042", 42},
      {"$12C", 300},
      {"x12c", 300},
      {"X12C", 300},
      {"0x12C", 300},
      {"0X12c", 300},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$7FFFFFFF", 2147483647},
      {"$000000001", 1},  // leading zeros beyond eight digits: the value still fits
      {"  $10", 16},
      // Ill-formed.
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"300 ", std::nullopt},
      {"\t300", std::nullopt},
      {"3 00", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"- 1", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"$100000000", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"-0x10", std::nullopt},
      {"+$10", std::nullopt},
      {"-$10", std::nullopt},
      {"$1G", std::nullopt},
      {"0x 1", std::nullopt},
      {"$ 1", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"true", std::nullopt},
      {"\xef\xbc\x91", std::nullopt},  // a full-width digit is no digit
  };
  for (const auto& c : cases) {
    // The quotes make leading and trailing spaces visible in a failure message.
    EXPECT_EQ(ParseInteger(c.text), c.expected) << '"' << c.text << '"';
  }
  // The explicit length keeps the zero byte in the view. Passed as a plain C string it would end
  // after "1" and read as a valid number.
  EXPECT_EQ(ParseInteger(std::string_view("1\0", 2)), std::nullopt);
}

TEST(ParseBoolean, IsAnIntegerWithZeroFalse) {
  // The result is an optional, and an empty one does not equal false. This therefore proves that
  // "0" was read, not merely that no true came back.
  EXPECT_EQ(ParseBoolean("0"), false);
  EXPECT_EQ(ParseBoolean("1"), true);
  EXPECT_EQ(ParseBoolean("2"), true);
  EXPECT_EQ(ParseBoolean("-1"), true);
  EXPECT_EQ(ParseBoolean("$0"), false);
  EXPECT_EQ(ParseBoolean("true"), std::nullopt);
  EXPECT_EQ(ParseBoolean(""), std::nullopt);
}

// The value counts only in rows of kind Ok; the 0 in the others is a filler.
struct StartCase {
  const char* text;
  char separator;
  StartValue::Kind kind;
  double value;
};

// Either separator is accepted whichever one is passed, but only one may occur, so grouped digits
// such as "1,234.5" are Bad. Spaces are allowed at both ends, unlike in ParseInteger. The range is
// judged on the whole number, not the exponent: "0.0001E309" is 1e305 and fits, "1E-400" sinks to
// 0, and "1E400" is OutOfRange.
TEST(ParseStart, ReadsNumbersInEitherSeparator) {
  const StartCase cases[] = {
      {"36892", '.', StartValue::Ok, 36892.0},
      {"38355.5", '.', StartValue::Ok, 38355.5},
      {"38355,5", ',', StartValue::Ok, 38355.5},
      // A file written under a "," locale and read under a "." one, and the reverse.
      {"38355.5", ',', StartValue::Ok, 38355.5},
      {"38355,5", '.', StartValue::Ok, 38355.5},
      {"45292,8541666667", '.', StartValue::Ok, 45292.8541666667},
      {"  -12.25  ", '.', StartValue::Ok, -12.25},
      {"+1", '.', StartValue::Ok, 1.0},
      {".5", '.', StartValue::Ok, 0.5},
      {"5.", '.', StartValue::Ok, 5.0},
      {".", '.', StartValue::Ok, 0.0},
      {"1E3", '.', StartValue::Ok, 1000.0},
      {"1e+3", '.', StartValue::Ok, 1000.0},
      {"2.5e-1", '.', StartValue::Ok, 0.25},
      {"000.000123", '.', StartValue::Ok, 0.000123},
      {"1.7976931348623157E308", '.', StartValue::Ok, 1.7976931348623157e308},
      {"0E99999", '.', StartValue::Ok, 0.0},
      {"1E-400", '.', StartValue::Ok, 0.0},
      {"1E-99999999999999999999", '.', StartValue::Ok, 0.0},
      // Beyond the double range: an error of the read, however long the exponent.
      {"1E400", '.', StartValue::OutOfRange, 0},
      {"-1E400", '.', StartValue::OutOfRange, 0},
      {"1.8E308", '.', StartValue::OutOfRange, 0},
      {"1E5000", '.', StartValue::OutOfRange, 0},
      {"1E99999999999999999999", '.', StartValue::OutOfRange, 0},
      {"0.0001E309", '.', StartValue::Ok, 1e305},
      // Ill-formed.
      {"", '.', StartValue::Bad, 0},
      {"   ", '.', StartValue::Bad, 0},
      {"+", '.', StartValue::Bad, 0},
      {"1.2.3", '.', StartValue::Bad, 0},
      {"1,2.3", ',', StartValue::Bad, 0},
      {"1,234.5", '.', StartValue::Bad, 0},
      {"1.234,5", ',', StartValue::Bad, 0},
      {"1E", '.', StartValue::Bad, 0},
      {"1E+", '.', StartValue::Bad, 0},
      {"E5", '.', StartValue::Bad, 0},
      {"1 2", '.', StartValue::Bad, 0},
      {"\t1", '.', StartValue::Bad, 0},
      {"0x10", '.', StartValue::Bad, 0},
      {"inf", '.', StartValue::Bad, 0},
      {"nan", '.', StartValue::Bad, 0},
      {"1E3.5", '.', StartValue::Bad, 0},
  };
  for (const auto& c : cases) {
    StartValue v = ParseStart(c.text, c.separator);
    EXPECT_EQ(v.kind, c.kind) << '"' << c.text << "\" sep " << c.separator;
    // A wrong kind has been reported by the line above, so the value is compared only where both
    // sides have one.
    if (c.kind == StartValue::Ok && v.kind == StartValue::Ok) {
      EXPECT_DOUBLE_EQ(v.value, c.value) << '"' << c.text << '"';
    }
  }
}

// The mantissa is 1 with 100000 zeros, far beyond a double on its own, yet the exponent brings the
// number back to exactly 1. Converting the digits first and scaling afterwards would overflow. The
// 400 nines have no exponent to bring them back, so they are OutOfRange.
TEST(ParseStart, ReadsAVeryLongMantissa) {
  std::string text = "1" + std::string(100000, '0') + "E-100000";
  StartValue v = ParseStart(text, '.');
  ASSERT_EQ(v.kind, StartValue::Ok);
  EXPECT_EQ(v.value, 1.0);
  EXPECT_EQ(ParseStart(std::string(400, '9'), '.').kind, StartValue::OutOfRange);
}

struct FormatCase {
  double value;
  char separator;
  const char* text;
};

TEST(FormatStart, WritesFifteenSignificantDigits) {
  const FormatCase cases[] = {
      {36892.0, '.', "36892"},
      {38355.520833333333, '.', "38355.5208333333"},
      {38355.520833333333, ',', "38355,5208333333"},
      {38355.5, '.', "38355.5"},
      {0.0, '.', "0"},
      {-0.0, '.', "0"},
      {-1.25, '.', "-1.25"},
      {0.0001, '.', "0.0001"},
      {0.00012345, '.', "0.00012345"},
      {0.00001, '.', "1E-5"},
      {-0.000015, ',', "-1,5E-5"},
      {999999999999999.0, '.', "999999999999999"},
      {1e15, '.', "1E15"},
      {9999999999999999.0, '.', "1E16"},  // rounds up to sixteen digits
      {1.5e300, '.', "1.5E300"},
      // Fifteen digits would round beyond the double range and never read back.
      {1.7976931348623157e308, '.', "1.7976931348623157E308"},
      {-1.7976931348623155e308, '.', "-1.7976931348623155E308"},
      {0.1 + 0.2, '.', "0.3"},
      {100.0, '.', "100"},
      {123456789012345678.0, '.', "1.23456789012346E17"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatStart(c.value, c.separator), c.text) << c.value;
  }
}

// Writer and reader must agree for both separators, or a saved start would change or be lost at
// the next load.
TEST(FormatStart, ReadsBackWhatItWrites) {
  const double values[] = {36892.0, 38355.520833333333,     45000.999988425923,     0.5, 1e-7,
                           3e200,   1.7976931348623157e308, -1.7976931348623155e308};
  for (char sep : {'.', ','}) {
    for (double v : values) {
      StartValue back = ParseStart(FormatStart(v, sep), sep);
      // Ends the test at once, since without Ok there is no value to compare.
      ASSERT_EQ(back.kind, StartValue::Ok) << v;
      // The tolerance scales with the value, as no fixed one would suit both 1e-7 and 3e200.
      // Fifteen digits leave a relative error of at most 5e-15, which is inside the 1e-14 allowed.
      EXPECT_NEAR(back.value, v, std::fabs(v) * 1e-14) << v;
    }
  }
}

TEST(FormatInteger, PlainDecimal) {
  EXPECT_EQ(FormatInteger(0), "0");
  EXPECT_EQ(FormatInteger(-1), "-1");
  // The magnitude 2147483648 does not fit in 32 signed bits, so negating the number before writing
  // its digits would overflow.
  EXPECT_EQ(FormatInteger(INT32_MIN), "-2147483648");
  // Booleans are written as digits because ParseBoolean refuses words such as "true".
  EXPECT_EQ(FormatBoolean(true), "1");
  EXPECT_EQ(FormatBoolean(false), "0");
}

}  // namespace
}  // namespace zumbrelo
