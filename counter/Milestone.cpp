// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Milestone.h"

#include <array>
#include <cstdint>

#include "base/Texts.h"
#include "counter/DateTime.h"
#include "counter/NumberText.h"

namespace zumbrelo {

namespace {

constexpr std::array<int, 4> kDays = {1, 3, 7, 14};
constexpr std::array<int, 3> kMonths = {1, 3, 6};
constexpr std::int64_t kMsPerDay = 86'400'000;

}  // namespace

// The count doubles as the index of the next milestone, so the latest one reached is the count
// minus one. Thirteen calendar months give 4 day steps, 3 month steps and 1 year: 8, whose latest
// is index 7.
int MilestonesReached(TDateTime start, TDateTime now) {
  start = ClampDateTime(start);
  now = ClampDateTime(now);
  const std::int64_t elapsedMs = RoundToMs(now) - RoundToMs(start);
  if (elapsedMs < 0) return 0;
  const std::int64_t days = elapsedMs / kMsPerDay;
  int reached = 0;
  for (int d : kDays) reached += days >= d;
  const TPastTime past = CalcPastTime(start, now);
  // Folding the years in keeps the month steps counted after Month wraps: 1 year 0 months is 12,
  // not 0.
  const int months = past.Year * 12 + past.Month;
  for (int m : kMonths) reached += months >= m;
  return reached + past.Year;
}

std::string MilestoneSummary(int milestone) {
  const std::size_t days = kDays.size(), months = days + kMonths.size();
  // The index must not be negative, since the cast would turn it into a huge year.
  const std::size_t i = static_cast<std::size_t>(milestone);
  std::string span;
  if (i < days) {
    const int d = kDays[i];
    span = d % 7 == 0 ? IntToStr(d / 7) + Sjis(Txt::Weeks) : IntToStr(d) + Sjis(Txt::Day);
  } else if (i < months) {
    span = IntToStr(kMonths[i - days]) + Sjis(Txt::Months);
  } else {
    // Indexes 0 to 6 are the fixed steps, so 7 - 7 + 1 gives 1 year.
    span = IntToStr(static_cast<std::int64_t>(i - months) + 1) + Sjis(Txt::Year);
  }
  return Sjis(Txt::MilestonePrefix) + span;
}

std::string MilestoneBody(const CounterTexts& texts) {
  // The cigarette text carries spaces that line it up with the yen text in the window.
  const std::size_t digits = texts.FreeCigs.find_first_not_of(' ');
  // A text of nothing but spaces is kept whole, because substr throws for npos.
  const std::string cigs =
      digits == std::string::npos ? texts.FreeCigs : texts.FreeCigs.substr(digits);
  return Sjis(Txt::ReportCigs) + " " + cigs + Sjis(Txt::CigUnit) + "\n" + Sjis(Txt::ReportYens) +
         " " + texts.FreeYens + Sjis(Txt::Yen);
}

}  // namespace zumbrelo
