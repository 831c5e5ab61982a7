// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include "base/Time.h"

namespace zumbrelo {

// An elapsed breakdown, or the split of one date-time; seven unsigned 16-bit counts.
struct TPastTime {
  std::uint16_t Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
  friend bool operator==(const TPastTime&, const TPastTime&) = default;
};

bool IsLeapYear(std::int64_t year);

// Day number of 1970-01-01, the epoch of the system clock and of std::chrono::sys_days.
inline constexpr std::int64_t kUnixEpochDay = 25'569;

// The span that decodes to a calendar date: 0001-01-01 00:00:00.000 (reached from below by the
// negative rule, which keeps the time of day of the absolute value) to 9999-12-31 23:59:59.999.
inline constexpr TDateTime kMinDateTime = -(693594.0 - 1.0 / 86400000.0);
inline constexpr TDateTime kMaxDateTime = 2958466.0 - 1.0 / 86400000.0;
// Every date-time is taken through this before it is decoded or subtracted: NaN counts as 0
// (1899-12-30 00:00), anything beyond the span (infinities included) as its nearer end. So any
// double gives a defined breakdown and the counts stay in 16 bits.
TDateTime ClampDateTime(TDateTime value);

// x * 86,400,000 rounded half to even, exactly. NaN gives 0; |x| is capped at 10^11 days
// (8.64e18 ms, just below 2^63) so the count always fits 64 bits.
std::int64_t RoundToMs(double x);

// now − start as the tick forms it from values taken through ClampDateTime: subtracted in
// extended precision and stored as a double. Its milliseconds (RoundToMs) are the elapsed time's.
double ElapsedDays(TDateTime start, TDateTime now);

// Calendar date and time of day of one date-time (milliseconds rounded half to even).
TPastTime SplitDateTime(TDateTime value);
// Years, months, days and the time of day from start to now, by the calendar borrow rules.
TPastTime CalcPastTime(TDateTime start, TDateTime now);

namespace detail {
// CalcPastTime for the tick, which has already taken start and now through ClampDateTime and
// formed now − start (in extended precision, stored as a double); only for such values.
TPastTime CalcPastTimeClamped(TDateTime start, TDateTime now, double difference);
}  // namespace detail

// Whole day number of a date (year 1..9999); nullopt for an invalid date.
std::optional<TDateTime> EncodeDate(int year, int month, int day);
// Time of day as whole milliseconds over a day; nullopt outside 0..23, 0..59, 0..59, 0..999.
std::optional<TDateTime> EncodeTime(int hour, int min, int sec, int msec);

}  // namespace zumbrelo
