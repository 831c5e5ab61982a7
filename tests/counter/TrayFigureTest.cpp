// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/TrayFigure.h"

#include <gtest/gtest.h>

#include "base/Cp932.h"
#include "counter/DateTime.h"
#include "tests/counter/DateAt.h"

namespace zumbrelo {
namespace {

// Most rows count from this morning in January 2024, a leap year, so the first anniversary comes
// 366 days later and the later ones 365 days apart until 2028.
const TDateTime kStart = At(2024, 1, 10, 8, 30);

struct FigureCase {
  const char* what;
  TDateTime start, now;
  const char* figure;  // UTF-8
};

// The figure switches unit after 999 days. Day 1000 from the start falls in October 2026, past the
// second anniversary but short of the third, so it reads 2年. Years turn over at the start's time
// of day: one second before 8:30 still gives the lower number.
TEST(TrayFigure, WholeDaysUpTo999ThenWholeYears) {
  // A TDateTime counts days, so 1.0 / 86400000.0 is one millisecond; a day short by that much
  // reads 0, as part days are cut off, not rounded.
  const FigureCase cases[] = {
      {"no start set", StartUnset, kStart, ""},
      {"start 0 counts as unset", 0.0, kStart, ""},
      {"at the start", kStart, kStart, "0"},
      {"a millisecond before one day", kStart, kStart + 1 - 1.0 / 86400000.0, "0"},
      {"one day", kStart, kStart + 1, "1"},
      {"ten days", kStart, kStart + 10, "10"},
      {"the eleventh day begins", kStart, kStart + 11, "11"},
      {"999 days", kStart, kStart + 999, "999"},
      {"999 days and a bit", kStart, kStart + 999.9, "999"},
      {"1000 days is two whole years", kStart, kStart + 1000, "2年"},
      {"just under three years", kStart, At(2027, 1, 10, 8, 29, 59), "2年"},
      {"three years to the second", kStart, At(2027, 1, 10, 8, 30), "3年"},
      {"thirty years", At(1994, 1, 10, 6, 0), At(2024, 1, 10, 9, 0), "30年"},
      {"start ten days ahead counts down as the window does", kStart + 10, kStart, "10"},
      {"start 999.5 days ahead", kStart + 999.5, kStart, "999"},
      // The window's breakdown of this order reads 0 years 10 months; the icon counts the years.
      {"start 1500 days ahead", kStart + 1500, kStart, "4年"},
      {"far beyond the calendar", kStart, 1e300, "7975年"},
  };
  for (const FigureCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Cp932ToUtf8(TrayFigure(c.start, c.now)), c.figure);
  }
}

TEST(TrayToolTip, ElapsedTimeToTheMinuteAndTheMoneySaved) {
  CounterTexts texts;
  texts.PastY = "1";
  texts.PastM = "2";
  texts.PastD = "3";
  texts.PastH = "4";
  texts.PastN = "5";
  // With 59 seconds the text still says 5分: seconds are dropped without rounding the minutes up.
  texts.PastS = "59";
  texts.FreeYens = "4075.701";
  EXPECT_EQ(Cp932ToUtf8(TrayToolTip(texts)),
            "禁煙時間 1年2月3日4時間5分\n浮いたタバコ代 4075.701円");
}

}  // namespace
}  // namespace zumbrelo
