// SPDX-License-Identifier: GPL-3.0-or-later
// Any doubles and any 32-bit settings through the counter: the fixed-point text against an
// exact model of its rounding rules, date decoding against its rule, the calendar breakdown
// against a walk over the calendar, the tick's seconds, cigarettes and yen against their exact
// values, the life figures, title and bars against the model's own computation, and the report
// without a crash and in its form.
#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "counter/DateTime.h"
#include "counter/NumberText.h"
#include "counter/Report.h"
#include "counter/TaskBar.h"
#include "counter/Tick.h"
#include "fuzz/Check.h"

using namespace zumbrelo;

namespace {

bool IsDec(char c) {
  return c >= '0' && c <= '9';
}

bool IsDecimalText(std::string_view s) {
  if (!s.empty() && s[0] == '-') s.remove_prefix(1);
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
  for (char c : s)
    if (!IsDec(c)) return false;
  return true;
}

// Fixed-point text with precision 10: the exact value cut to 18 significant digits (ties to
// even; glibc's printf is exact), then half up to 10 significant digits and `d` decimals.
std::string ModelFixed(double v, int d, char sep) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", v);
  std::string_view s = buf;
  bool negative = s[0] == '-';
  if (negative) s.remove_prefix(1);
  std::string digits;
  digits += s[0];
  digits.append(s.substr(2, 17));
  int exp = std::atoi(buf + (s.data() - buf) + 20);
  std::string zero = "0" + std::string(1, sep) + std::string(d, '0');
  if (digits.find_first_not_of('0') == std::string::npos) return zero;

  int keep = std::min(10, exp + 1 + d);
  if (keep < 0) return zero;
  std::string r = digits.substr(0, keep);
  if (digits[keep] >= '5') {
    int i = keep - 1;
    while (i >= 0 && r[i] == '9') r[i--] = '0';
    if (i >= 0) {
      ++r[i];
    } else {
      r.insert(r.begin(), '1');
      ++exp;
    }
  }
  while (!r.empty() && r.back() == '0') r.pop_back();
  if (r.empty()) return zero;

  std::string out = negative ? "-" : "";
  if (exp + 1 > 10) {
    out += r[0];
    if (r.size() > 1) out += sep + r.substr(1);
    return out + "E" + std::to_string(exp);
  }
  auto digitAt = [&](int power) {
    int i = exp - power;
    return i >= 0 && i < static_cast<int>(r.size()) ? r[i] : '0';
  };
  if (exp < 0) out += '0';
  for (int p = exp; p >= 0; --p) out += digitAt(p);
  out += sep;
  for (int p = -1; p >= -d; --p) out += digitAt(p);
  return out;
}

constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
int DaysIn(int y, int m) {
  const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
  return kMonthDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Days from 1899-12-30 to the given date, counted by the model itself: the days of the whole
// Gregorian years before, then of the whole months, then the day of the month.
long long ModelDays(int y, int m, int d) {
  auto daysBeforeYear = [](long long year) {
    const long long past = year - 1;
    return past * 365 + past / 4 - past / 100 + past / 400;
  };
  long long days = daysBeforeYear(y) - daysBeforeYear(1899);
  for (int month = 1; month < m; ++month) days += DaysIn(y, month);
  // 1899-12-30 is day 0, the 364th day of 1899.
  return days + d - 364;
}

// Within years 1 to 9999 the split names a real date and time whose millisecond count lies
// within half a millisecond of x days.
bool InCalendar(double x) {
  return std::isfinite(x) && x > -693593.0 && x < 2958465.0;
}

void CheckSplit(double x) {
  TPastTime t = SplitDateTime(x);
  if (!InCalendar(x)) return;
  CHECK(t.Year >= 1 && t.Year <= 9999 && t.Month >= 1 && t.Month <= 12);
  CHECK(t.Day >= 1 && t.Day <= DaysIn(t.Year, t.Month));
  CHECK(t.Hour < 24 && t.Min < 60 && t.Sec < 60 && t.MSec < 1000);
  long double days = ModelDays(t.Year, t.Month, t.Day);
  long double tod = ((t.Hour * 60 + t.Min) * 60 + t.Sec) * 1000.0L + t.MSec;
  long double ms = x < 0 ? -(std::fabs(days) * 86400000.0L + tod) : days * 86400000.0L + tod;
  CHECK(x < 0 ? days <= 0 : days >= 0);
  CHECK(std::fabs(ms - static_cast<long double>(x) * 86400000.0L) <= 0.5L + 1.0L / 4096);
}

// --- Exact values ----------------------------------------------------------------------------

using Int128 = __int128;

// A date-time in units of 2^-64 days, cut toward zero: exact for every value of the calendar
// down to 2^-11 days, and below that off by less than 2^-64 days, far inside every margin here.
Int128 Fixed(double x) {
  return static_cast<Int128>(std::ldexp(static_cast<long double>(x), 64));
}

constexpr Int128 kOne = static_cast<Int128>(1) << 64;

// A non-negative amount of 2^-64 days as whole units of 1/perDay days: the count cut toward
// zero and the remainder, in units of 2^-64 of one unit.
struct Units {
  std::int64_t whole;
  Int128 rest;
};
Units ToUnits(Int128 fixed, std::int64_t perDay) {
  Int128 scaled = fixed * perDay;
  return {static_cast<std::int64_t>(scaled >> 64), scaled & (kOne - 1)};
}

// The millisecond count of a date-time, rounded to nearest with ties to even, as the decoding
// rounds it; nullopt within `margin` (in 2^-64 ms) of a tie, where the rounding of the value
// the program computes may go either way.
std::optional<std::int64_t> RoundedMs(Int128 fixed, Int128 margin) {
  const bool negative = fixed < 0;
  Units ms = ToUnits(negative ? -fixed : fixed, 86400000);
  const Int128 half = kOne / 2;
  if (ms.rest > half - margin && ms.rest < half + margin) return std::nullopt;
  std::int64_t count = ms.whole + (ms.rest > half ? 1 : 0);
  return negative ? -count : count;
}

// --- The calendar breakdown as a walk over the calendar ------------------------------------

using std::chrono::days;
using std::chrono::months;
using std::chrono::sys_days;
using std::chrono::year_month;
using std::chrono::year_month_day;

constexpr sys_days kEpoch = std::chrono::year{1899} / 12 / 30;

struct Decoded {
  sys_days date;
  std::int64_t msOfDay;
};

// Date and time of day from the rounded millisecond count; a negative count has the date of its
// whole days toward zero and the time of day of its magnitude.
Decoded Decode(std::int64_t ms) {
  const std::int64_t magnitude = ms < 0 ? -ms : ms;
  const std::int64_t whole = magnitude / 86400000;
  return {kEpoch + days{ms < 0 ? -whole : whole}, magnitude % 86400000};
}

// Day `day` of the month `offset` months after `from`, days past that month's end running on
// into the next month (day 32 of January is 1 February).
sys_days Anchor(year_month from, int offset, unsigned day) {
  return sys_days{(from + months{offset}) / 1} + days{static_cast<int>(day) - 1};
}

struct Breakdown {
  int year, month, day;
};

// Whole months are counted from the start's day in the start's month (one day later when the
// start's time of day is later than now's, so the day under way is not complete) forward to the
// last such day that is not after now's date; the days are those from that day to now. One rule
// departs from the calendar: when the start's day, placed in the month before now's month, falls
// after now, the days are counted from the end of the month before that.
Breakdown WalkCalendar(const Decoded& start, double startValue, const Decoded& now,
                       double nowValue) {
  const year_month_day s{start.date}, n{now.date};
  unsigned day = static_cast<unsigned>(s.day());
  if (startValue - std::trunc(startValue) > nowValue - std::trunc(nowValue)) ++day;
  const year_month from{s.year(), s.month()}, to{n.year(), n.month()};
  const int monthsApart = static_cast<int>((to - from).count());
  int whole = monthsApart;
  while (Anchor(from, whole, day) > now.date) --whole;
  int dayCount;
  if (whole == monthsApart - 2)
    dayCount = static_cast<int>((now.date - (sys_days{(to - months{1}) / 1} - days{1})).count());
  else
    dayCount = static_cast<int>((now.date - Anchor(from, whole, day)).count());
  // Whole years never go below zero; the months are those past the whole years.
  const int years = whole >= 0 ? whole / 12 : -((-whole + 11) / 12);
  return {std::max(years, 0), whole - years * 12, dayCount};
}

void CheckBreakdown(double start, double now) {
  TPastTime got = CalcPastTime(start, now);
  if (!InCalendar(start) || !InCalendar(now) || !InCalendar(now - start)) return;
  // Within 1/4096 ms of a tie the program's decoding may round either way.
  const Int128 tie = kOne / 4096;
  auto startMs = RoundedMs(Fixed(start), tie), nowMs = RoundedMs(Fixed(now), tie);
  if (!startMs || !nowMs) return;
  Breakdown want = WalkCalendar(Decode(*startMs), start, Decode(*nowMs), now);
  CHECK(got.Year == want.year && got.Month == want.month && got.Day == want.day);
  CHECK(want.month >= 0 && want.month <= 11 && want.day >= 0 && want.day <= 31);
  // The time of day of the difference; the program subtracts in floating point, which may
  // stray by up to one unit in the last place of the difference (2^-31 days, about 0.04 ms).
  auto diffMs = RoundedMs(Fixed(now) - Fixed(start), kOne / 8);
  if (!diffMs) return;
  const std::int64_t t = Decode(*diffMs).msOfDay;
  CHECK(got.Hour == t / 3600000 && got.Min == t / 60000 % 60 && got.Sec == t / 1000 % 60 &&
        got.MSec == t % 1000);
}

// --- The tick's figures against their exact values -------------------------------------------

// A finite double as m × 2^e with |m| below 2^53.
struct Dyadic {
  Int128 m;
  int e;
};
Dyadic ToDyadic(double value) {
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);
  return {static_cast<std::int64_t>(std::ldexp(fraction, 53)), exponent - 53};
}

// Whether the double `value` lies less than one unit in its last place from num / den (den > 0):
// the extended steps and the final rounding to a double may cost up to that.
bool WithinOneUlp(double value, Int128 num, Int128 den) {
  if (num == 0) return value == 0;
  const long double approx = static_cast<long double>(num) / static_cast<long double>(den);
  if (!(std::fabs(value - approx) <= std::fabs(approx) * 1e-12L)) return false;
  const auto [mantissa, e] = ToDyadic(value);  // one unit in the last place is 2^e
  if (e >= 0) {
    const Int128 diff = mantissa * den * (static_cast<Int128>(1) << e) - num;
    return (diff < 0 ? -diff : diff) < den * (static_cast<Int128>(1) << e);
  }
  const Int128 diff = mantissa * den - num * (static_cast<Int128>(1) << -e);
  return (diff < 0 ? -diff : diff) < den;
}

// TotalSeconds are the whole seconds of the exact difference. The breakdown's time of day comes
// from the difference rounded to milliseconds, so within a millisecond below a whole second the
// count may already show that second; below a whole day the whole days may still lack it while
// the time of day shows midnight, a day short.
void CheckFigures(const TSettings& settings, double now, const TickState& state) {
  if (!InCalendar(settings.StartTime) || !InCalendar(now)) return;
  Int128 difference = Fixed(now) - Fixed(settings.StartTime);
  if (difference < 0) difference = -difference;
  const Units seconds = ToUnits(difference, 86400);
  const bool nearNextSecond = seconds.rest >= kOne - kOne / 1000;
  const std::int64_t total = state.TotalSeconds;
  CHECK(total == seconds.whole || (nearNextSecond && total == seconds.whole + 1) ||
        (nearNextSecond && (seconds.whole + 1) % 86400 == 0 && total == seconds.whole - 86399));

  // FreeCigs = CigsPerDay × TotalSeconds / 86400 and FreeYens = YensPerBox × FreeCigs / 20,
  // each from the stored value before it.
  CHECK(WithinOneUlp(state.FreeCigs, static_cast<Int128>(settings.CigsPerDay) * total, 86400));
  const Int128 perBox = settings.YensPerBox;
  if (perBox == 0 || state.FreeCigs == 0) {
    CHECK(state.FreeYens == 0);
    return;
  }
  const long double approx = static_cast<long double>(perBox) * state.FreeCigs / 20;
  CHECK(std::fabs(state.FreeYens - approx) <= std::fabs(approx) * 1e-12L);
  // 20 × FreeYens against YensPerBox × FreeCigs, both scaled to the smaller exponent; the check
  // above keeps the exponents within 30 of each other.
  const Dyadic yens = ToDyadic(state.FreeYens), cigs = ToDyadic(state.FreeCigs);
  const int low = std::min(yens.e, cigs.e);
  const Int128 ulp = static_cast<Int128>(1) << (yens.e - low);
  const Int128 diff =
      20 * yens.m * ulp - perBox * cigs.m * (static_cast<Int128>(1) << (cigs.e - low));
  CHECK((diff < 0 ? -diff : diff) < 20 * ulp);
}

// --- Life gained, title and bars, computed by the model --------------------------------------

// Trunc(FreeCigs × 5.5 × 60.0 × factor) in the extended steps: FreeCigs × 5.5 × 60.0 is exact
// (53 + 4 + 4 mantissa bits fit in 64), × 1000.0 rounds to 64 bits with ties to even. nullopt
// beyond 64 bits, where the width is left open.
std::optional<std::int64_t> LifeUnits(double freeCigs, int factor) {
  if (freeCigs == 0) return 0;
  auto [m, e] = ToDyadic(freeCigs);
  const bool negative = m < 0;
  Int128 p = (negative ? -m : m) * 330 * factor;
  int bits = 0;
  while (bits < 127 && (p >> bits) != 0) ++bits;
  if (bits > 64) {
    const int cut = bits - 64;
    const Int128 rest = p & ((static_cast<Int128>(1) << cut) - 1);
    const Int128 half = static_cast<Int128>(1) << (cut - 1);
    p >>= cut;
    if (rest > half || (rest == half && (p & 1) != 0)) ++p;
    e += cut;
  }
  Int128 whole;
  if (e >= 0) {
    if (bits + e > 63) return std::nullopt;
    whole = p << e;
  } else {
    whole = -e >= 127 ? 0 : p >> -e;
  }
  if (whole > INT64_MAX) return std::nullopt;
  const auto w = static_cast<std::int64_t>(whole);
  return negative ? -w : w;
}

// The life texts: days, hours, minutes and seconds cut toward zero, the remainders with the
// dividend's sign, and the milliseconds as at least three digits after any "-".
void CheckLife(double freeCigs, const CounterTexts& texts) {
  const auto seconds = LifeUnits(freeCigs, 1), ms = LifeUnits(freeCigs, 1000);
  if (!seconds || !ms) return;
  std::int64_t rest = *seconds;
  CHECK(texts.LifeD == std::to_string(rest / 86400));
  rest %= 86400;
  CHECK(texts.LifeH == std::to_string(rest / 3600));
  rest %= 3600;
  CHECK(texts.LifeN == std::to_string(rest / 60));
  CHECK(texts.LifeS == std::to_string(rest % 60));
  const std::int64_t milli = *ms % 1000;
  std::string digits = std::to_string(milli < 0 ? -milli : milli);
  digits.insert(0, 3 - std::min<std::size_t>(3, digits.size()), '0');
  CHECK(texts.LifeL == (milli < 0 ? "-" : "") + digits);
}

std::string Cp932(const std::string& utf8) {
  static iconv_t cd = iconv_open("CP932", "UTF-8");
  CHECK(cd != reinterpret_cast<iconv_t>(-1));
  std::string in = utf8, out(utf8.size(), '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  CHECK(iconv(cd, &from, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1));
  out.resize(out.size() - outLeft);
  return out;
}

// The title at whole minutes: hours and two-digit minutes in full-width digits and colon, then
// months and days in ASCII digits when either is set.
std::optional<std::string> ModelTitle(bool show, const TPastTime& past) {
  if (!show || past.Sec != 0) return std::nullopt;
  static const char* const kWide[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
  std::string ascii =
      std::to_string(past.Hour) + ":" + (past.Min < 10 ? "0" : "") + std::to_string(past.Min);
  std::string t;
  for (char c : ascii) t += c == ':' ? "：" : kWide[c - '0'];
  if (past.Month >= 1 || past.Day >= 1) {
    t += "  [";
    if (past.Month >= 1) t += std::to_string(past.Month) + "m";
    t += std::to_string(past.Day) + "d]";
  }
  return Cp932(t);
}

bool Same(const BarState& a, const BarState& b) {
  return a.Position == b.Position && a.Max == b.Max && a.Smooth == b.Smooth;
}

BarState Apply(BarState bar, const BarChange& change) {
  if (change.Position) bar.Position = *change.Position;
  if (change.Smooth) bar.Smooth = *change.Smooth;
  return bar;
}

// The bars after a refresh. A bar holds no position beyond its Max, so a wanted step past it
// (a breakdown whose days exceed the whole days of the difference) shows as Max.
void CheckBars(double now, double start, const TPastTime& past, BarState one, BarState three) {
  const BarsChange change = ProgressBarsChange(now, start, past, one, three);
  if (!InCalendar(now) || !InCalendar(start)) return;
  BarState wantOne = one, wantThree = three;
  if (now <= start) {
    wantOne.Position = wantThree.Position = 0;
  } else {
    // The difference in the extended format, cut toward zero.
    const auto d = static_cast<std::int64_t>(static_cast<long double>(now) - start);
    const int minutes = past.Hour * 60 + past.Min;
    if (d >= 3) {
      wantOne = {one.Max, one.Max, true};
      wantThree = {three.Max, three.Max, true};
    } else if (past.Day == 0) {
      wantOne.Position = std::min(minutes / 5, one.Max);
      wantOne.Smooth = false;
      wantThree.Position = 0;
    } else {
      wantOne.Position = one.Max;
      wantOne.Smooth = true;
      wantThree.Position = std::min((past.Day * 1440 + minutes) / 5, three.Max);
      wantThree.Smooth = false;
    }
  }
  CHECK(Same(Apply(one, change.OneDay), wantOne));
  CHECK(Same(Apply(three, change.ThreeDays), wantThree));
}

void CheckTick(const TSettings& settings, double now, char sep,
               const std::pair<BarState, BarState>& given) {
  TickState state;
  auto texts = CounterTick(settings, now, state, sep);
  if (settings.StartTime == StartUnset || settings.StartTime == 0) {
    CHECK(!texts);
    CHECK(state.LastSecond == 60 && state.NowTime == 0 && state.TotalSeconds == 0);
    return;
  }
  // Values outside the calendar may be held at its ends; inside it the clock is kept as read.
  if (InCalendar(now)) CHECK(state.NowTime == now);
  CHECK(texts.has_value() && state.LastSecond == state.Past.Sec);
  CheckFigures(settings, now, state);
  CHECK(texts->PastY == std::to_string(state.Past.Year));
  CHECK(texts->PastM == std::to_string(state.Past.Month));
  CHECK(texts->PastD == std::to_string(state.Past.Day));
  CHECK(texts->PastH == std::to_string(state.Past.Hour));
  CHECK(texts->PastN == std::to_string(state.Past.Min));
  CHECK(texts->PastS == std::to_string(state.Past.Sec));
  std::string cigs = FormatFixed(state.FreeCigs, 4, sep);
  std::size_t spaces = texts->FreeCigs.find_first_not_of(' ');
  CHECK(spaces != std::string::npos && spaces <= 24 && texts->FreeCigs.substr(spaces) == cigs);
  CHECK(texts->FreeYens == FormatFixed(state.FreeYens, 3, sep));
  CHECK(IsDecimalText(texts->LifeD) && IsDecimalText(texts->LifeH));
  CHECK(IsDecimalText(texts->LifeN) && IsDecimalText(texts->LifeS));
  std::string_view ms = texts->LifeL;
  if (!ms.empty() && ms[0] == '-') ms.remove_prefix(1);
  CHECK(ms.size() == 3 && IsDec(ms[0]) && IsDec(ms[1]) && IsDec(ms[2]));

  // The rest of the refresh and the report on whatever the tick left.
  CheckLife(state.FreeCigs, *texts);
  auto title = TaskBarTitle(true, state.Past);
  CHECK(title.has_value() == (state.Past.Sec == 0));
  CHECK(TaskBarTitle(settings.TaskBarShowTime, state.Past) ==
        ModelTitle(settings.TaskBarShowTime, state.Past));
  CHECK(title == ModelTitle(true, state.Past));
  CheckBars(state.NowTime, settings.StartTime, state.Past, given.first, given.second);
  BarState oneDay{0, 288, false}, threeDays{0, 864, false};
  BarsChange bars =
      ProgressBarsChange(state.NowTime, settings.StartTime, state.Past, oneDay, threeDays);
  // Positions stay within the bars, also for a start within half a millisecond before midnight,
  // whose breakdown disagrees with the whole days (regressions/fuzz_counter_texts/).
  if (bars.OneDay.Position) CHECK(*bars.OneDay.Position >= 0 && *bars.OneDay.Position <= 288);
  if (bars.ThreeDays.Position)
    CHECK(*bars.ThreeDays.Position >= 0 && *bars.ThreeDays.Position <= 864);
  std::string report = ClipboardReport(state, texts->LifeD, texts->LifeH, texts->LifeN, sep == ',');
  CHECK(report.size() >= 8 && report.substr(report.size() - 2) == "\r\n");
}

template <typename T>
T Take(const std::uint8_t*& data, std::size_t& size) {
  T value{};
  std::size_t n = size < sizeof value ? size : sizeof value;
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

}  // namespace

// Input: start (8 bytes, a double), now (8), CigsPerDay (4), YensPerBox (4), flags (1: the
// separator, the title option, the bars' smooth styles), the bars' positions (2 + 2); missing
// bytes are zero.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  double start = Take<double>(data, size);
  double now = Take<double>(data, size);
  TSettings settings;
  settings.StartTime = start;
  settings.CigsPerDay = Take<std::int32_t>(data, size);
  settings.YensPerBox = Take<std::int32_t>(data, size);
  std::uint8_t flags = Take<std::uint8_t>(data, size);
  char sep = (flags & 1) ? ',' : '.';
  settings.TaskBarShowTime = (flags & 2) != 0;
  BarState oneDay{0, 288, (flags & 4) != 0}, threeDays{0, 864, (flags & 8) != 0};
  oneDay.Position = Take<std::uint16_t>(data, size) % (oneDay.Max + 1);
  threeDays.Position = Take<std::uint16_t>(data, size) % (threeDays.Max + 1);

  for (double v : {start, now}) {
    for (int d : {3, 4}) {
      std::string text = FormatFixed(v, d, sep);
      if (std::isfinite(v))
        CHECK(text == ModelFixed(v, d, sep));
      else
        CHECK(!text.empty() && text.size() < 8);
    }
    CheckSplit(v);
  }
  CheckBreakdown(start, now);
  CheckTick(settings, now, sep, {oneDay, threeDays});
  return 0;
}
