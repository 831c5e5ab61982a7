#pragma once

#include <cstdint>
#include <optional>

#include "settings/Settings.h"

namespace zumbrelo {

// An elapsed breakdown, or the split of one date-time; seven unsigned 16-bit counts.
struct TPastTime {
  std::uint16_t Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
  friend bool operator==(const TPastTime&, const TPastTime&) = default;
};

bool IsLeapYear(std::int64_t year);

// Calendar date and time of day of one date-time (milliseconds rounded half to even).
TPastTime SplitDateTime(TDateTime value);
// Years, months, days and the time of day from start to now, by the calendar borrow rules.
TPastTime CalcPastTime(TDateTime start, TDateTime now);

// Whole day number of a date (year 1..9999); nullopt for an invalid date.
std::optional<TDateTime> EncodeDate(int year, int month, int day);
// Time of day as whole milliseconds over a day; nullopt outside 0..23, 0..59, 0..59, 0..999.
std::optional<TDateTime> EncodeTime(int hour, int min, int sec, int msec);

}  // namespace zumbrelo
