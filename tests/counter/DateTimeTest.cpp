// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/DateTime.h"
#include "tests/counter/DateAt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zumbrelo {
namespace {

// Checks the conversions between calendar dates and TDateTime, a count of days from 30 December
// 1899 with the time of day as the fraction, and the breakdown of the span between two such
// values. EncodeDate and EncodeTime refuse bad fields, while RoundToMs, SplitDateTime and
// CalcPastTime accept any double and bring it into range. Table inputs mostly come from At() and
// results from Counts(), whose casts let plain ints fill a braced list of 16-bit fields.
TPastTime Counts(int y, int mo, int d, int h, int mi, int s, int ms) {
  const auto u = [](int v) { return static_cast<std::uint16_t>(v); };
  return {u(y), u(mo), u(d), u(h), u(mi), u(s), u(ms)};
}

struct BreakdownCase {
  const char* what;
  TDateTime start, now;
  TPastTime expected;
};

// The time of day comes from the size of the difference, the date from subtracting field by field
// with borrowing. If the start's time of day is later than now's, the start day counts as one
// more: 15 January 21:00 to 10 March 20:30:15 gives 10 - 16 + 28 = 22 days, with February
// borrowed, and 2 - 1 = 1 month. If the borrowed sum is still too small, as 1 + 28 against 32 for
// 31 January 23:00 to 1 March 22:00, Day is that 29 and one more month is taken off, leaving 0.
TEST(CalcPastTime, WorkedBreakdowns) {
  // A start after now is broken down too: 10 June 10:00 against 5 March 08:00 gives 5 - 11 + 28 =
  // 22 days, 3 - 6 - 1 + 12 = 8 months and 2 hours, with the year shown as 0. The result does not
  // tell which moment came first, so a caller that needs to know must compare them itself.
  const BreakdownCase cases[] = {
      {"plain", At(2005, 1, 15, 8), At(2005, 3, 10, 20, 30, 15), Counts(0, 1, 23, 12, 30, 15, 0)},
      {"day under way not complete", At(2005, 1, 15, 21), At(2005, 3, 10, 20, 30, 15),
       Counts(0, 1, 22, 23, 30, 15, 0)},
      {"December borrowed across the year", At(2004, 12, 20, 22), At(2005, 1, 5, 6),
       Counts(0, 0, 15, 8, 0, 0, 0)},
      {"years and months", At(2003, 5, 10, 9), At(2005, 2, 3, 18, 45, 30),
       Counts(1, 8, 24, 9, 45, 30, 0)},
      {"end of February", At(2005, 2, 28, 23), At(2005, 3, 1, 1), Counts(0, 0, 0, 2, 0, 0, 0)},
      {"leap February", At(2004, 2, 29, 23), At(2004, 3, 1, 1), Counts(0, 0, 0, 2, 0, 0, 0)},
      {"start day beyond February", At(2005, 1, 31, 23), At(2005, 3, 1, 22),
       Counts(0, 0, 29, 23, 0, 0, 0)},
      {"the same rule", At(2005, 1, 29, 10), At(2005, 3, 1, 9), Counts(0, 0, 29, 23, 0, 0, 0)},
      {"1 + 29 in a leap year", At(2004, 1, 31, 23), At(2004, 3, 1, 22),
       Counts(0, 0, 30, 23, 0, 0, 0)},
      {"32 > 1 + 30", At(2005, 3, 31, 23), At(2005, 5, 1, 22), Counts(0, 0, 31, 23, 0, 0, 0)},
      {"equal times of day", At(2005, 1, 1, 12), At(2005, 1, 2, 12), Counts(0, 0, 1, 0, 0, 0, 0)},
      {"no time", At(2005, 1, 1, 12), At(2005, 1, 1, 12), Counts(0, 0, 0, 0, 0, 0, 0)},
      {"start after now", At(2005, 6, 10, 10), At(2005, 3, 5, 8), Counts(0, 8, 22, 2, 0, 0, 0)},
      {"start two hours after now", At(2005, 3, 5, 10), At(2005, 3, 5, 8),
       Counts(0, 11, 27, 2, 0, 0, 0)},
      {"start 30 seconds after now", At(2006, 1, 1), At(2005, 12, 31, 23, 59, 30),
       Counts(0, 11, 30, 0, 0, 30, 0)},
      // Step 1 rounds first: 0.4 ms before midnight is the next day, 00:00:00.000.
      {"half a millisecond before midnight", At(2005, 2, 28), 38412.0 - 0.4 / 86400000.0,
       Counts(0, 0, 1, 0, 0, 0, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(CalcPastTime(c.start, c.now), c.expected) << c.what;
}

// A start on the 31st at 23:00 seen at 22:00 on the 1st: the day under way makes D1 32, so the
// day step always borrows the month before now's month. A borrowed month of 31 days gives
// 32 - 32 = 0 days; a shorter one leaves the start day beyond it, and Day is the borrowed sum
// 1 + length itself (31, 29, or 30 for a leap February), with one month fewer.
TEST(CalcPastTime, BorrowsTheLengthOfTheMonthBeforeNowsMonth) {
  // With April borrowed, 1 + 30 = 31 is less than 32, so Day is 31 and the months are 5 - 12 - 1 -
  // 1 + 12 = 3, the same count as in the row for March.
  const BreakdownCase cases[] = {
      {"December", At(2004, 12, 31, 23), At(2005, 1, 1, 22), Counts(0, 0, 0, 23, 0, 0, 0)},
      {"January", At(2004, 12, 31, 23), At(2005, 2, 1, 22), Counts(0, 1, 0, 23, 0, 0, 0)},
      {"February", At(2004, 12, 31, 23), At(2005, 3, 1, 22), Counts(0, 1, 29, 23, 0, 0, 0)},
      {"March", At(2004, 12, 31, 23), At(2005, 4, 1, 22), Counts(0, 3, 0, 23, 0, 0, 0)},
      {"April", At(2004, 12, 31, 23), At(2005, 5, 1, 22), Counts(0, 3, 31, 23, 0, 0, 0)},
      {"May", At(2004, 12, 31, 23), At(2005, 6, 1, 22), Counts(0, 5, 0, 23, 0, 0, 0)},
      {"June", At(2004, 12, 31, 23), At(2005, 7, 1, 22), Counts(0, 5, 31, 23, 0, 0, 0)},
      {"July", At(2004, 12, 31, 23), At(2005, 8, 1, 22), Counts(0, 7, 0, 23, 0, 0, 0)},
      {"August", At(2004, 12, 31, 23), At(2005, 9, 1, 22), Counts(0, 8, 0, 23, 0, 0, 0)},
      {"September", At(2004, 12, 31, 23), At(2005, 10, 1, 22), Counts(0, 8, 31, 23, 0, 0, 0)},
      {"October", At(2004, 12, 31, 23), At(2005, 11, 1, 22), Counts(0, 10, 0, 23, 0, 0, 0)},
      {"November", At(2004, 12, 31, 23), At(2005, 12, 1, 22), Counts(0, 10, 31, 23, 0, 0, 0)},
      // The leap test takes now's year before the month step lowers it to 2003.
      {"leap February", At(2003, 12, 31, 23), At(2004, 3, 1, 22), Counts(0, 1, 30, 23, 0, 0, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(CalcPastTime(c.start, c.now), c.expected) << c.what;
}

// The whole part picks the day, and the fraction without its sign picks the time: -1.25 is the day
// before 30 December 1899 at 06:00, and -0.5 is noon on 30 December itself, just as 0.5 would be.
TEST(SplitDateTime, DecodesDateAndTimeOfDay) {
  const struct {
    TDateTime value;
    TPastTime expected;
  } cases[] = {
      {38412.75, Counts(2005, 3, 1, 18, 0, 0, 0)},
      {0.0, Counts(1899, 12, 30, 0, 0, 0, 0)},
      {StartUnset, Counts(2001, 1, 1, 0, 0, 0, 0)},
      // Within half a millisecond before midnight: the next day at 00:00:00.000.
      {38412.0 - 0.4 / 86400000.0, Counts(2005, 3, 1, 0, 0, 0, 0)},
      {38412.0 - 0.6 / 86400000.0, Counts(2005, 2, 28, 23, 59, 59, 999)},
      // A negative value keeps the time of day of its absolute value.
      {-1.25, Counts(1899, 12, 29, 6, 0, 0, 0)},
      {-0.5, Counts(1899, 12, 30, 12, 0, 0, 0)},
      {At(2004, 2, 29, 13, 14, 15, 16), Counts(2004, 2, 29, 13, 14, 15, 16)},
      {*EncodeDate(1, 1, 1), Counts(1, 1, 1, 0, 0, 0, 0)},
      {*EncodeDate(9999, 12, 31) + 0.5, Counts(9999, 12, 31, 12, 0, 0, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitDateTime(c.value), c.expected) << c.value;
}

// A day has 86,400,000 ms, so 1/2048 of it is exactly 42187.5 and goes up to the even 42188, while
// 126562.5 goes down to 126562. The cap of 10^11 days gives 8.64 * 10^18 ms, below the 64-bit
// limit of about 9.22 * 10^18.
TEST(RoundToMs, HalvesGoToEvenAndTheProductIsExact) {
  const struct {
    double value;
    std::int64_t ms;
  } cases[] = {
      {1.0 / 2048, 42188},    // 42187.5
      {3.0 / 2048, 126562},   // 126562.5
      {-1.0 / 2048, -42188},  // -42187.5
      {0.75, 64800000},
      // The x87 product rounds 90596966555268.5 + 2^-22 to the half; the exact product is
      // above it, so it rounds up although ...268 is even.
      {0x1.000000075c627p+20, 90596966555269},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      // Capped at 10^11 days, so the count stays inside 64 bits.
      {1e11, 8'640'000'000'000'000'000},
      {2e11, 8'640'000'000'000'000'000},
      {1e12, 8'640'000'000'000'000'000},
      {-1e12, -8'640'000'000'000'000'000},
      {std::numeric_limits<double>::infinity(), 8'640'000'000'000'000'000},
      {-std::numeric_limits<double>::infinity(), -8'640'000'000'000'000'000},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundToMs(c.value), c.ms) << c.value;
}

TEST(DateTimeRange, AnyDoubleDecodesToADefinedDate) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN rounds to 0 ms and so decodes as day zero.
  EXPECT_EQ(SplitDateTime(nan), Counts(1899, 12, 30, 0, 0, 0, 0));
  EXPECT_EQ(SplitDateTime(inf), Counts(9999, 12, 31, 23, 59, 59, 999));
  EXPECT_EQ(SplitDateTime(1e300), Counts(9999, 12, 31, 23, 59, 59, 999));
  // The date stops at the first day of year 1, but the time is still that of the absolute value,
  // so this is the last millisecond of that day and not the first.
  EXPECT_EQ(SplitDateTime(-inf), Counts(1, 1, 1, 23, 59, 59, 999));
  EXPECT_EQ(SplitDateTime(-1e300), Counts(1, 1, 1, 23, 59, 59, 999));

  // -700000.5 and 3e6 are finite but lie outside years 1 to 9999, whose day numbers run from
  // -693593 to 2958465.
  const double values[] = {nan,
                           inf,
                           -inf,
                           1e300,
                           -1e300,
                           0.0,
                           -0.0,
                           38412.75,
                           -700000.5,
                           3e6,
                           std::numeric_limits<double>::denorm_min()};
  for (double start : values) {
    for (double now : values) {
      const TPastTime p = CalcPastTime(start, now);
      EXPECT_LE(p.Year, 9999) << start << " " << now;
      EXPECT_LE(p.Month, 11) << start << " " << now;
      // 31 can really occur, as when April is borrowed for a start day counted as 32.
      EXPECT_LE(p.Day, 31) << start << " " << now;
      EXPECT_LE(p.Hour, 23) << start << " " << now;
      EXPECT_LE(p.Min, 59) << start << " " << now;
      EXPECT_LE(p.Sec, 59) << start << " " << now;
      EXPECT_LE(p.MSec, 999) << start << " " << now;
    }
  }
  // The whole span, 0001-01-01 23:59:59.999 (the negative rule) to 9999-12-31 23:59:59.999;
  // the time of day comes from the difference 3652059.99999998 days.
  EXPECT_EQ(CalcPastTime(-inf, inf), Counts(9998, 11, 30, 23, 59, 59, 998));
}

// A real date gives a value, even if that value is 0.0; a bad one gives an empty result and is not
// carried into the next month. At() dereferences the result, so the tables may hold only real
// dates.
TEST(EncodeDate, AcceptsOnlyRealDatesOfYears1To9999) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(2001, 1, 1), StartUnset);
  EXPECT_EQ(EncodeDate(2005, 3, 1), 38412.0);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
  EXPECT_TRUE(EncodeDate(2004, 2, 29));
  EXPECT_TRUE(EncodeDate(2000, 2, 29));
  const int bad[][3] = {{2005, 2, 29}, {1900, 2, 29}, {2005, 2, 30}, {2005, 4, 31},
                        {0, 1, 1},     {10000, 1, 1}, {2005, 0, 1},  {2005, 13, 1},
                        {2005, 1, 0},  {2005, 1, 32}, {-1, 1, 1}};
  for (const auto& d : bad)
    EXPECT_FALSE(EncodeDate(d[0], d[1], d[2])) << d[0] << "-" << d[1] << "-" << d[2];
}

TEST(EncodeTime, IsWholeMillisecondsOverADay) {
  EXPECT_EQ(EncodeTime(18, 0, 0, 0), 0.75);
  EXPECT_EQ(EncodeTime(0, 0, 0, 0), 0.0);
  // The comparison is exact, so the fields have to be summed as whole milliseconds and divided
  // once; adding up fractions of a day could differ in the last bit.
  EXPECT_EQ(EncodeTime(23, 59, 59, 999), 86399999.0 / 86400000.0);
  const int bad[][4] = {
      {24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const auto& t : bad) EXPECT_FALSE(EncodeTime(t[0], t[1], t[2], t[3]));
}

TEST(IsLeapYear, FollowsTheGregorianRule) {
  EXPECT_TRUE(IsLeapYear(2004));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2005));
}

}  // namespace
}  // namespace zumbrelo
