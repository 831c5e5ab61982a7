// Any doubles and any 32-bit settings through the counter: the fixed-point text against an
// exact model of its rounding rules, date decoding and the calendar breakdown against their
// rules, and a whole tick, title, bars and report without a crash and with texts in their forms.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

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
  return kMonthDays[m - 1] + (m == 2 && IsLeapYear(y) ? 1 : 0);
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
  auto day = EncodeDate(t.Year, t.Month, t.Day);
  CHECK(day.has_value());
  long double days = *day;
  long double tod = ((t.Hour * 60 + t.Min) * 60 + t.Sec) * 1000.0L + t.MSec;
  long double ms = x < 0 ? -(std::fabs(days) * 86400000.0L + tod) : days * 86400000.0L + tod;
  CHECK(x < 0 ? days <= 0 : days >= 0);
  CHECK(std::fabs(ms - static_cast<long double>(x) * 86400000.0L) <= 0.5L + 1.0L / 4096);
}

void CheckBreakdown(double start, double now) {
  TPastTime got = CalcPastTime(start, now);
  if (!InCalendar(start) || !InCalendar(now) || !InCalendar(now - start)) return;
  TPastTime a = SplitDateTime(start), b = SplitDateTime(now);
  int y1 = a.Year, m1 = a.Month, d1 = a.Day, y2 = b.Year, m2 = b.Month, d2 = b.Day;
  if (start - std::trunc(start) > now - std::trunc(now)) ++d1;
  int day;
  if (d1 <= d2) {
    day = d2 - d1;
  } else {
    int borrowed = kMonthDays[(m2 + 10) % 12] + (m2 == 3 && IsLeapYear(b.Year) ? 1 : 0);
    d2 += borrowed;
    if (d1 <= d2) {
      day = d2 - d1;
      m2 -= 1;
    } else {
      day = d2;
      m2 -= 2;
    }
  }
  int month;
  if (m1 <= m2) {
    month = m2 - m1;
  } else {
    --y2;
    month = m2 + 12 - m1;
  }
  int year = y1 < y2 ? y2 - y1 : 0;
  CHECK(got.Year == year && got.Month == month && got.Day == day);
  CHECK(month <= 11 && day <= 31);
  TPastTime diff = SplitDateTime(now - start);
  CHECK(got.Hour == diff.Hour && got.Min == diff.Min && got.Sec == diff.Sec &&
        got.MSec == diff.MSec);
}

void CheckTick(const TSettings& settings, double now, char sep) {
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
  auto title = TaskBarTitle(true, state.Past);
  CHECK(title.has_value() == (state.Past.Sec == 0));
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

// Input: start (8 bytes, a double), now (8), CigsPerDay (4), YensPerBox (4), flags (1);
// missing bytes are zero.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  double start = Take<double>(data, size);
  double now = Take<double>(data, size);
  TSettings settings;
  settings.StartTime = start;
  settings.CigsPerDay = Take<std::int32_t>(data, size);
  settings.YensPerBox = Take<std::int32_t>(data, size);
  std::uint8_t flags = Take<std::uint8_t>(data, size);
  char sep = (flags & 1) ? ',' : '.';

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
  CheckTick(settings, now, sep);
  return 0;
}
