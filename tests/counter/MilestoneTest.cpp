// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Milestone.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Cp932.h"
#include "counter/DateTime.h"
#include "tests/counter/DateAt.h"

namespace zumbrelo {
namespace {

// Checks how many milestones lie between a start and a given moment, and the texts that announce
// them. MilestonesReached returns a count while MilestoneSummary takes an index from 0, so a count
// of 1 belongs to index 0. The texts are in CP932, and the expected literals are converted to it
// before the comparison.
const TDateTime kStart = At(2024, 1, 10, 8, 30);

struct ReachedCase {
  const char* what;
  TDateTime start, now;
  int reached;
};

// Months and years go by the calendar breakdown: from 31 January 2023, 2 March gives 2 + 28 = 30,
// below 31, so the breakdown is 30 days without a month and the count stays at 4. A start in the
// future must give 0 whatever the breakdown says, since 1 March seen on 1 January would show 10
// months there.
TEST(MilestonesReached, CountsWholeDaysAndTheCalendarBreakdown) {
  const ReachedCase cases[] = {
      {"at the start", kStart, kStart, 0},
      {"a millisecond before one day", kStart, At(2024, 1, 11, 8, 29, 59, 999), 0},
      {"exactly one day", kStart, At(2024, 1, 11, 8, 30), 1},
      {"three days", kStart, At(2024, 1, 13, 8, 30), 2},
      {"a second before one week", kStart, At(2024, 1, 17, 8, 29, 59), 2},
      {"one week", kStart, At(2024, 1, 17, 8, 30), 3},
      {"two weeks", kStart, At(2024, 1, 24, 8, 30), 4},
      {"a minute before one calendar month", kStart, At(2024, 2, 10, 8, 29), 4},
      {"one calendar month", kStart, At(2024, 2, 10, 8, 30), 5},
      {"three months", kStart, At(2024, 4, 10, 8, 30), 6},
      {"six months", kStart, At(2024, 7, 10, 8, 30), 7},
      {"eleven months", kStart, At(2024, 12, 31), 7},
      {"one year", kStart, At(2025, 1, 10, 8, 30), 8},
      {"two years", kStart, At(2026, 1, 10, 8, 30), 9},
      {"five years and a bit", kStart, At(2029, 3, 1), 12},
      // The window shows 0 months 30 days on 2 March for a start on 31 January: the month
      // arrives when the window shows it, on 3 March.
      {"29 February, seen on 28 February a year on", At(2024, 2, 29), At(2025, 2, 28), 7},
      {"29 February, seen on 1 March a year on", At(2024, 2, 29), At(2025, 3, 1), 8},
      {"31 January, seen on 2 March", At(2023, 1, 31), At(2023, 3, 2), 4},
      {"31 January, seen on 3 March", At(2023, 1, 31), At(2023, 3, 3), 5},
      {"a start in the future", At(2024, 3, 1), At(2024, 1, 1), 0},
      {"a start years in the future", At(2030, 1, 1), At(2024, 1, 1), 0},
  };
  for (const ReachedCase& c : cases)
    EXPECT_EQ(MilestonesReached(c.start, c.now), c.reached) << c.what;
}

TEST(MilestoneTexts, SummaryNamesTheMilestone) {
  const char* const expected[] = {"禁煙 1日",   "禁煙 3日",   "禁煙 1週間", "禁煙 2週間",
                                  "禁煙 1か月", "禁煙 3か月", "禁煙 6か月", "禁煙 1年",
                                  "禁煙 2年",   "禁煙 3年",   "禁煙 10年"};
  // The last entry skips ahead: 10 years stands at 16, nine places after 1 year at 7.
  const int index[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16};
  for (std::size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(MilestoneSummary(index[i]), Utf8ToCp932(expected[i])) << expected[i];
}

TEST(MilestoneTexts, BodyShowsTheWindowsFiguresWithoutTheAligningSpaces) {
  CounterTexts texts;
  texts.FreeCigs = "  140.0000";
  texts.FreeYens = "1960.000";
  EXPECT_EQ(MilestoneBody(texts),
            Utf8ToCp932("吸わなかった煙草 140.0000本\n浮いたタバコ代 1960.000円"));
  // Only leading spaces are dropped, so a minus sign has to stay in the text.
  texts.FreeCigs = "-20.0000";
  texts.FreeYens = "-280.000";
  EXPECT_EQ(MilestoneBody(texts),
            Utf8ToCp932("吸わなかった煙草 -20.0000本\n浮いたタバコ代 -280.000円"));
}

}  // namespace
}  // namespace zumbrelo
