// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Milestone.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/Cp932.h"
#include "counter/DateTime.h"
#include "tests/counter/DateAt.h"

namespace zumbrelo {
namespace {

const TDateTime kStart = At(2024, 1, 10, 8, 30);

struct ReachedCase {
  const char* what;
  TDateTime start, now;
  int reached;
};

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

struct StepCase {
  const char* what;
  TDateTime previousStart, previous;  // the refresh before
  TDateTime start, now;               // this refresh
  std::optional<int> announced;
};

TEST(MilestoneStep, AnnouncesOnlyACrossingBetweenTwoRefreshes) {
  const TDateTime newStart = At(2024, 6, 1, 12, 0);
  const StepCase cases[] = {
      {"one second before and at one day", kStart, At(2024, 1, 11, 8, 29, 59), kStart,
       At(2024, 1, 11, 8, 30), 0},
      {"across one week", kStart, At(2024, 1, 17, 8, 29, 59), kStart, At(2024, 1, 17, 8, 30, 1), 2},
      {"across six months", kStart, At(2024, 7, 10, 8, 29, 59), kStart, At(2024, 7, 10, 8, 30), 6},
      {"across the third year", kStart, At(2027, 1, 10, 8, 29, 59), kStart, At(2027, 1, 10, 8, 30),
       9},
      {"no milestone between", kStart, At(2024, 1, 12), kStart, At(2024, 1, 12, 0, 0, 1),
       std::nullopt},
      {"staying past one week", kStart, At(2024, 1, 17, 8, 30), kStart, At(2024, 1, 17, 8, 30, 1),
       std::nullopt},
      {"clock forward over three days and one week: the last one", kStart, At(2024, 1, 12), kStart,
       At(2024, 1, 18), 2},
      {"clock back below one week", kStart, At(2024, 1, 18), kStart, At(2024, 1, 12), std::nullopt},
      {"changed start: the first refresh is a baseline", kStart, At(2024, 1, 11, 8, 29, 59),
       newStart, At(2024, 6, 2, 12, 0), std::nullopt},
      {"changed start already past milestones", kStart, At(2024, 1, 11), At(2023, 1, 1),
       At(2024, 1, 11), std::nullopt},
      {"a start in the future counting down", At(2024, 1, 20), At(2024, 1, 12), At(2024, 1, 20),
       At(2024, 1, 13), std::nullopt},
      {"a future start reached", At(2024, 1, 20), At(2024, 1, 19, 23, 59, 59), At(2024, 1, 20),
       At(2024, 1, 20), std::nullopt},
  };
  for (const StepCase& c : cases) {
    MilestoneState state;
    EXPECT_EQ(MilestoneStep(state, c.previousStart, c.previous), std::nullopt) << c.what;
    EXPECT_EQ(MilestoneStep(state, c.start, c.now), c.announced) << c.what;
  }
}

// A run: (start, now) at each refresh, and what each refresh announces.
struct Refresh {
  TDateTime start, now;
  std::optional<int> announced;
};

void ExpectRun(const char* what, const std::vector<Refresh>& run) {
  MilestoneState state;
  for (std::size_t i = 0; i < run.size(); ++i)
    EXPECT_EQ(MilestoneStep(state, run[i].start, run[i].now), run[i].announced)
        << what << ", refresh " << i;
}

TEST(MilestoneStep, NeverAnnouncesAMilestoneTwiceInARun) {
  ExpectRun("clock back and forward again over one week",
            {{kStart, At(2024, 1, 17, 8, 29, 59), std::nullopt},
             {kStart, At(2024, 1, 17, 8, 30), 2},
             {kStart, At(2024, 1, 16), std::nullopt},
             {kStart, At(2024, 1, 17, 9, 0), std::nullopt},
             {kStart, At(2024, 1, 24, 8, 30), 3}});
  ExpectRun("a program started past one week: back below it and forward again",
            {{kStart, At(2024, 1, 18), std::nullopt},
             {kStart, At(2024, 1, 15), std::nullopt},
             {kStart, At(2024, 1, 18), std::nullopt}});
  ExpectRun("a new start counts afresh, also for milestones announced before",
            {{kStart, At(2024, 1, 11, 8, 29, 59), std::nullopt},
             {kStart, At(2024, 1, 11, 8, 30), 0},
             {At(2024, 1, 10, 8, 30, 1), At(2024, 1, 11, 8, 30), std::nullopt},
             {At(2024, 1, 10, 8, 30, 1), At(2024, 1, 11, 8, 30, 1), 0}});
  // 2005-01-03 12:30 as the file stores it, then as the dialog's OK rebuilds it from its fields.
  const TDateTime stored = 38355.5208333333, rebuilt = At(2005, 1, 3, 12, 30);
  ASSERT_NE(stored, rebuilt);
  ExpectRun("the same start rebuilt by the dialog is no new start",
            {{stored, At(2005, 1, 10, 12, 29, 59), std::nullopt},
             {rebuilt, At(2005, 1, 10, 12, 30), 2},
             {rebuilt, At(2005, 1, 9), std::nullopt},
             {stored, At(2005, 1, 10, 12, 31), std::nullopt}});
  ExpectRun("back to the first start after a change: a baseline again",
            {{kStart, At(2024, 1, 11, 8, 29, 59), std::nullopt},
             {At(2024, 1, 1), At(2024, 1, 11, 8, 30), std::nullopt},
             {kStart, At(2024, 1, 11, 8, 30, 1), std::nullopt}});
}

TEST(MilestoneTexts, SummaryNamesTheMilestone) {
  const char* const expected[] = {"禁煙 1日",   "禁煙 3日",   "禁煙 1週間", "禁煙 2週間",
                                  "禁煙 1か月", "禁煙 3か月", "禁煙 6か月", "禁煙 1年",
                                  "禁煙 2年",   "禁煙 3年",   "禁煙 10年"};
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
  texts.FreeCigs = "-20.0000";
  texts.FreeYens = "-280.000";
  EXPECT_EQ(MilestoneBody(texts),
            Utf8ToCp932("吸わなかった煙草 -20.0000本\n浮いたタバコ代 -280.000円"));
}

}  // namespace
}  // namespace zumbrelo
