// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/TaskBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Cp932.h"

namespace zumbrelo {
namespace {

// Checks what the task bar shows for the elapsed time: the window title, and the position and
// style of two progress bars. The title depends only on the option and the elapsed breakdown. The
// bars also need the clock, the start and their present state, because ProgressBarsChange returns
// only what has to change. Bars keeps that state and applies each change, so a test can refresh
// repeatedly as the window would.
std::string Cp932(const char8_t* utf8) {
  return Utf8ToCp932(reinterpret_cast<const char*>(utf8));
}

TPastTime Elapsed(int y, int mo, int d, int h, int mi, int s = 0) {
  // Braces do not allow an int variable to narrow to 16 bits, hence the explicit cast.
  const auto u = [](int v) { return static_cast<std::uint16_t>(v); };
  return {u(y), u(mo), u(d), u(h), u(mi), u(s), 0};
}

TEST(TaskBarTitle, FullWidthTimeAndAsciiMonthsAndDays) {
  // The hour is not padded but the minute has two digits. Days appear once days or months are
  // above zero, so two months exactly give 2m0d. Years are left out: 3 years and 10 hours show the
  // time alone.
  const struct {
    int y, mo, d, h, mi;
    const char8_t* title;
  } cases[] = {
      {0, 0, 0, 0, 0, u8"０：００"},
      {0, 0, 0, 5, 7, u8"５：０７"},
      {0, 0, 14, 13, 20, u8"１３：２０  [14d]"},
      {0, 2, 0, 23, 59, u8"２３：５９  [2m0d]"},
      {1, 11, 30, 5, 6, u8"５：０６  [11m30d]"},
      {3, 0, 0, 10, 0, u8"１０：００"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TaskBarTitle(true, Elapsed(c.y, c.mo, c.d, c.h, c.mi)), Cp932(c.title))
        << c.h << ":" << c.mi;
}

TEST(TaskBarTitle, OnlyAtTheWholeMinuteWithTheOptionOn) {
  // The first case is at second 0, so the option alone suppresses it; the next two have the option
  // on and fail on the seconds.
  EXPECT_EQ(TaskBarTitle(false, Elapsed(0, 0, 0, 5, 7)), std::nullopt);
  EXPECT_EQ(TaskBarTitle(true, Elapsed(0, 0, 0, 5, 7, 1)), std::nullopt);
  EXPECT_EQ(TaskBarTitle(true, Elapsed(0, 0, 0, 5, 7, 59)), std::nullopt);
}

// The bars of the main window, changed only as ProgressBarsChange says.
struct Bars {
  // One step is five minutes: a day has 1440 / 5 = 288 steps and three days have 864.
  BarState oneDay{0, 288, false}, threeDays{0, 864, false};
  BarsChange Refresh(TDateTime now, TDateTime start, const TPastTime& past) {
    const BarsChange change = ProgressBarsChange(now, start, past, oneDay, threeDays);
    Apply(oneDay, change.OneDay);
    Apply(threeDays, change.ThreeDays);
    return change;
  }
  static void Apply(BarState& bar, const BarChange& c) {
    // An empty optional means no change, so the old value stays.
    if (c.Position) bar.Position = *c.Position;
    if (c.Smooth) bar.Smooth = *c.Smooth;
  }
};

constexpr TDateTime kStart = 38412.0;  // 2005-03-01 00:00

TDateTime After(int days, int h, int mi, int s = 0) {
  return kStart + days + ((h * 60 + mi) * 60 + s) / 86400.0;
}

TEST(ProgressBars, FillInFiveMinuteStepsAndTurnSmoothWhenFull) {
  // Each time is tried from both states, so a bar must be able to turn smooth and also to turn
  // back.
  const BarState segmentedEmpty[2] = {{0, 288, false}, {0, 864, false}};
  const BarState smoothFull[2] = {{288, 288, true}, {864, 864, true}};
  // Positions round down: 05:07 is 307 minutes, 307 / 5 gives 61. For 2 days 12:30 the second bar
  // stands at 2 * 288 + 150 = 726, while the first stays full at 288.
  const struct {
    const char* what;
    TDateTime now;
    int oneDay;
    bool oneDaySmooth;
    int threeDays;
    std::optional<bool> threeDaysSmooth;  // nullopt: left as it was
  } cases[] = {
      {"00:00:01", After(0, 0, 0, 1), 0, false, 0, std::nullopt},
      {"00:04", After(0, 0, 4), 0, false, 0, std::nullopt},
      {"05:07", After(0, 5, 7), 61, false, 0, std::nullopt},
      {"23:59", After(0, 23, 59), 287, false, 0, std::nullopt},
      {"1 day 00:00", After(1, 0, 0), 288, true, 288, false},
      {"2 days 12:30", After(2, 12, 30), 288, true, 726, false},
      {"2 days 23:59", After(2, 23, 59), 288, true, 863, false},
      {"3 days", After(3, 0, 0), 288, true, 864, true},
      {"40 days 07:00", After(40, 7, 0), 288, true, 864, true},
  };
  for (const auto& c : cases) {
    for (const auto* initial : {segmentedEmpty, smoothFull}) {
      Bars bars{initial[0], initial[1]};
      bars.Refresh(c.now, kStart, CalcPastTime(kStart, c.now));
      EXPECT_EQ(bars.oneDay.Position, c.oneDay) << c.what;
      EXPECT_EQ(bars.oneDay.Smooth, c.oneDaySmooth) << c.what;
      EXPECT_EQ(bars.threeDays.Position, c.threeDays) << c.what;
      // During the first day the style of the three-day bar is not touched, so the expected value
      // falls back to the initial one.
      EXPECT_EQ(bars.threeDays.Smooth, c.threeDaysSmooth.value_or(initial[1].Smooth)) << c.what;
      // A second refresh at the same time finds nothing that differs.
      EXPECT_EQ(bars.Refresh(c.now, kStart, CalcPastTime(kStart, c.now)), BarsChange{}) << c.what;
    }
  }
}

TEST(ProgressBars, StartNowOrInTheFutureEmptiesBothAndKeepsTheStyles) {
  for (const TDateTime now : {kStart, kStart - 0.5, kStart - 40.0}) {
    // A smooth full bar and a partly filled one must both drop to 0, with no style in the returned
    // change.
    Bars bars{{288, 288, true}, {500, 864, false}};
    const BarsChange change = bars.Refresh(now, kStart, CalcPastTime(kStart, now));
    EXPECT_EQ(change.OneDay, (BarChange{0, std::nullopt}));
    EXPECT_EQ(change.ThreeDays, (BarChange{0, std::nullopt}));
  }
}

TEST(ProgressBars, OnlyWhatDiffersIsReturned) {
  Bars bars{{10, 288, false}, {0, 864, false}};
  // 55 minutes are 11 steps, one more than the bar shows, and its style already fits, so only the
  // position is returned.
  const BarsChange change = bars.Refresh(After(0, 0, 55), kStart, Elapsed(0, 0, 0, 0, 55));
  EXPECT_EQ(change.OneDay, (BarChange{11, std::nullopt}));
  EXPECT_EQ(change.ThreeDays, BarChange{});
}

// A start 0.4 ms before midnight decodes as midnight, but its fraction is later than any time
// of the next day, so one hour later the breakdown is 0 y 11 m 27 d 01:00 below one whole day.
TEST(ProgressBars, PositionStaysWithinMaxWhenTheBreakdownDisagreesWithTheWholeDays) {
  const TDateTime start = kStart - 0.4 / 86400000;
  const TDateTime now = start + 1.0 / 24;
  const TPastTime past = CalcPastTime(start, now);
  // The test has a point only if the breakdown really shows 11 months, so this is checked first.
  ASSERT_EQ(past, Elapsed(0, 11, 27, 1, 0));
  Bars bars;
  bars.Refresh(now, start, past);
  EXPECT_EQ(bars.oneDay.Position, 288);
  EXPECT_EQ(bars.threeDays.Position, 864);
}

TEST(ProgressBars, BadDatesGiveDefinedPositions) {
  // Every value is paired with every other as start and clock. Such dates have no meaningful
  // position, so only the limits 0 and Max are checked.
  const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           1e300,
                           -1e300,
                           38412.0};
  for (double start : values) {
    for (double now : values) {
      Bars bars;
      bars.Refresh(now, start, CalcPastTime(start, now));
      EXPECT_GE(bars.oneDay.Position, 0);
      EXPECT_LE(bars.oneDay.Position, 288);
      EXPECT_GE(bars.threeDays.Position, 0);
      EXPECT_LE(bars.threeDays.Position, 864);
    }
  }
}

}  // namespace
}  // namespace zumbrelo
