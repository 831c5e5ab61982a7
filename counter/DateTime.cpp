// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/DateTime.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace zumbrelo {

static_assert(std::numeric_limits<long double>::digits == 64,
              "date-time arithmetic needs the 80-bit x87 extended format");

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr long double kMsPerDayL = 86'400'000.0L;

struct Decoded {
  int year = 0;
  unsigned month = 0, day = 0;
  std::int64_t msOfDay = 0;
};

// |ms| split into whole days and the time of day; a negative value keeps the time of day of its
// absolute value.
void SplitMs(std::int64_t ms, std::int64_t& days, std::int64_t& msOfDay) {
  const std::int64_t magnitude = ms < 0 ? -ms : ms;
  days = magnitude / kMsPerDay;
  msOfDay = magnitude % kMsPerDay;
  if (ms < 0) days = -days;
}

// `value` has been taken through ClampDateTime.
Decoded Decode(TDateTime value) {
  std::int64_t days = 0;
  Decoded d;
  SplitMs(RoundToMs(value), days, d.msOfDay);
  const std::chrono::year_month_day ymd{
      std::chrono::sys_days{std::chrono::days{days - kUnixEpochDay}}};
  d.year = static_cast<int>(ymd.year());
  d.month = static_cast<unsigned>(ymd.month());
  d.day = static_cast<unsigned>(ymd.day());
  return d;
}

void SetTimeOfDay(TPastTime& r, std::int64_t msOfDay) {
  r.Hour = static_cast<std::uint16_t>(msOfDay / 3'600'000);
  r.Min = static_cast<std::uint16_t>(msOfDay / 60'000 % 60);
  r.Sec = static_cast<std::uint16_t>(msOfDay % 60'000 / 1000);
  r.MSec = static_cast<std::uint16_t>(msOfDay % 1000);
}

// Length of the month before `month`, as borrowed by the day step of the breakdown.
int DaysOfMonthBefore(int month, int year) {
  switch (month) {
    case 3: return IsLeapYear(year) ? 29 : 28;
    case 5:
    case 7:
    case 10:
    case 12: return 30;
    default: return 31;
  }
}

}  // namespace

TDateTime ClampDateTime(TDateTime value) {
  if (std::isnan(value)) return 0.0;
  if (value < kMinDateTime) return kMinDateTime;
  if (value > kMaxDateTime) return kMaxDateTime;
  return value;
}

std::int64_t RoundToMs(double x) {
  if (std::isnan(x)) return 0;
  // Far beyond any date-time; 10^11 days are 8.64e18 ms, below 2^63 ≈ 9.22e18, so the
  // conversion to 64 bits stays defined.
  constexpr double kLimitDays = 1e11;
  static_assert(kLimitDays * 86'400'000.0 < 0x1p63);
  if (x > kLimitDays) x = kLimitDays;
  if (x < -kLimitDays) x = -kLimitDays;
  // The x87 product keeps 64 of the up to 80 bits of x * 86,400,000. Rounding it half to even
  // is exact except when the product lands exactly on a half: then the bits it dropped decide.
  const long double p = static_cast<long double>(x) * kMsPerDayL;
  long double n = std::rintl(p);  // the default rounding mode: half to even
  const long double half = p - n;
  if (half == 0.5L || half == -0.5L) {
    const long double rest = std::fmal(static_cast<long double>(x), kMsPerDayL, -p);
    if (rest != 0.0L && (rest > 0.0L) == (half > 0.0L)) n += 2.0L * half;
  }
  return static_cast<std::int64_t>(n);
}

bool IsLeapYear(std::int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

TPastTime SplitDateTime(TDateTime value) {
  const Decoded d = Decode(ClampDateTime(value));
  TPastTime r;
  r.Year = static_cast<std::uint16_t>(d.year);
  r.Month = static_cast<std::uint16_t>(d.month);
  r.Day = static_cast<std::uint16_t>(d.day);
  SetTimeOfDay(r, d.msOfDay);
  return r;
}

double ElapsedDays(TDateTime start, TDateTime now) {
  return static_cast<double>(static_cast<long double>(now) - static_cast<long double>(start));
}

TPastTime CalcPastTime(TDateTime start, TDateTime now) {
  start = ClampDateTime(start);
  now = ClampDateTime(now);
  return detail::CalcPastTimeClamped(start, now, ElapsedDays(start, now));
}

TPastTime detail::CalcPastTimeClamped(TDateTime start, TDateTime now, double difference) {
  const Decoded s = Decode(start);
  const Decoded n = Decode(now);
  // Counts are held in int here; the steps keep every one of them at zero or above.
  int y1 = s.year, m1 = static_cast<int>(s.month), d1 = static_cast<int>(s.day);
  int y2 = n.year, m2 = static_cast<int>(n.month), d2 = static_cast<int>(n.day);

  const double f1 = start - std::trunc(start);
  const double f2 = now - std::trunc(now);
  if (f1 > f2) ++d1;  // the day under way is not complete

  TPastTime r;
  int day = 0;
  if (d1 <= d2) {
    day = d2 - d1;
  } else {
    d2 += DaysOfMonthBefore(m2, y2);
    if (d1 <= d2) {
      day = d2 - d1;
      m2 -= 1;
    } else {
      day = d2;
      m2 -= 2;
    }
  }
  int month = 0;
  if (m1 <= m2) {
    month = m2 - m1;
  } else {
    y2 -= 1;
    month = m2 + 12 - m1;
  }
  const int year = y1 < y2 ? y2 - y1 : 0;
  r.Year = static_cast<std::uint16_t>(year);
  r.Month = static_cast<std::uint16_t>(month);
  r.Day = static_cast<std::uint16_t>(day);

  std::int64_t days = 0, msOfDay = 0;
  SplitMs(RoundToMs(difference), days, msOfDay);
  SetTimeOfDay(r, msOfDay);
  return r;
}

std::optional<TDateTime> EncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
    return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year{year},
                                        std::chrono::month{static_cast<unsigned>(month)},
                                        std::chrono::day{static_cast<unsigned>(day)}};
  if (!ymd.ok()) return std::nullopt;
  const auto days = std::chrono::sys_days{ymd}.time_since_epoch().count();
  return static_cast<TDateTime>(static_cast<std::int64_t>(days) + kUnixEpochDay);
}

std::optional<TDateTime> EncodeTime(int hour, int min, int sec, int msec) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
    return std::nullopt;
  const std::int64_t ms = ((hour * 60LL + min) * 60 + sec) * 1000 + msec;
  return static_cast<TDateTime>(static_cast<long double>(ms) / kMsPerDayL);
}

}  // namespace zumbrelo
