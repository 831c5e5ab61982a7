// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/TaskBar.h"

#include <cmath>

#include "base/Texts.h"
#include "counter/NumberText.h"

namespace zumbrelo {

std::optional<std::string> TaskBarTitle(bool taskBarShowTime, const TPastTime& past) {
  if (!taskBarShowTime || past.Sec != 0) return std::nullopt;
  const std::string ascii = IntToStr(past.Hour) + ":" + FormatMinDigits(past.Min, 2);
  std::string title;
  for (const char c : ascii) {
    if (c >= '0' && c <= '9')
      title += Sjis(static_cast<Txt>(static_cast<int>(Txt::FullWidthDigit0) + (c - '0')));
    else
      title += Sjis(Txt::FullWidthColon);
  }
  if (past.Month >= 1 || past.Day >= 1) {
    title += "  [";
    if (past.Month >= 1) title += IntToStr(past.Month) + "m";
    title += IntToStr(past.Day) + "d]";
  }
  return title;
}

BarsChange ProgressBarsChange(TDateTime now, TDateTime start, const TPastTime& past,
                              const BarState& oneDay, const BarState& threeDays) {
  now = ClampDateTime(now);
  start = ClampDateTime(start);
  BarsChange change;
  const auto position = [](BarChange& c, const BarState& bar, int wanted) {
    // A start just before midnight decodes to the next day while its time-of-day test sees the
    // raw fraction, so a breakdown of hours can hold 27 days; the bar never goes past its Max.
    if (wanted > bar.Max) wanted = bar.Max;
    if (bar.Position != wanted) c.Position = wanted;
  };
  const auto smooth = [](BarChange& c, const BarState& bar, bool wanted) {
    if (bar.Smooth != wanted) c.Smooth = wanted;
  };

  if (now <= start) {
    position(change.OneDay, oneDay, 0);
    position(change.ThreeDays, threeDays, 0);
    return change;
  }
  // Both clamped, so the difference is a few million days at most.
  const auto wholeDays = static_cast<std::int64_t>(
      std::trunc(static_cast<long double>(now) - static_cast<long double>(start)));
  const int minuteOfDay = past.Hour * 60 + past.Min;
  if (wholeDays >= 3) {
    position(change.OneDay, oneDay, oneDay.Max);
    position(change.ThreeDays, threeDays, threeDays.Max);
    smooth(change.OneDay, oneDay, true);
    smooth(change.ThreeDays, threeDays, true);
  } else if (past.Day == 0) {
    position(change.OneDay, oneDay, minuteOfDay / 5);
    position(change.ThreeDays, threeDays, 0);
    smooth(change.OneDay, oneDay, false);
  } else {
    position(change.OneDay, oneDay, oneDay.Max);
    position(change.ThreeDays, threeDays, (past.Day * 1440 + minuteOfDay) / 5);
    smooth(change.OneDay, oneDay, true);
    smooth(change.ThreeDays, threeDays, false);
  }
  return change;
}

}  // namespace zumbrelo
