// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/TrayFigure.h"

#include <cstdint>

#include "base/Texts.h"
#include "counter/DateTime.h"
#include "counter/NumberText.h"

namespace zumbrelo {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kMostDays = 999;

}  // namespace

std::string TrayFigure(TDateTime start, TDateTime now) {
  if (start == StartUnset || start == 0) return std::string();
  start = ClampDateTime(start);
  now = ClampDateTime(now);
  std::int64_t elapsedMs = RoundToMs(now) - RoundToMs(start);
  if (elapsedMs < 0) elapsedMs = -elapsedMs;
  const std::int64_t days = elapsedMs / kMsPerDay;
  if (days <= kMostDays) return IntToStr(days);
  // A start in the future: the whole years until it, as the days count them. (The window's own
  // breakdown of that order can read 0 years for four years ahead.)
  const TPastTime past = now < start ? CalcPastTime(now, start) : CalcPastTime(start, now);
  return IntToStr(past.Year) + Sjis(Txt::Year);
}

std::string TrayToolTip(const CounterTexts& texts) {
  return Sjis(Txt::ReportTime) + texts.PastY + Sjis(Txt::Year) + texts.PastM + Sjis(Txt::Month) +
         texts.PastD + Sjis(Txt::Day) + texts.PastH + Sjis(Txt::Hours) + texts.PastN +
         Sjis(Txt::Minutes) + "\n" + Sjis(Txt::ReportYens) + " " + texts.FreeYens + Sjis(Txt::Yen);
}

}  // namespace zumbrelo
