// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Health.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Cp932.h"
#include "tests/counter/DateAt.h"

namespace zumbrelo {
namespace {

// Checks the list of health steps and what follows from it for a given start. HealthReachedAt
// gives the moment of a step, HealthStates tells for a given now which steps are reached, and
// HealthStepCrossed finds the step passed between two moments. The texts come back in CP932, so
// U() turns them into UTF-8 to match the literals here.
std::string U(const std::string& cp932) {
  return Cp932ToUtf8(cp932);
}

TEST(HealthSteps, TheStepsTheirFiguresAndTexts) {
  // The order matters: the tests below name steps by their place in this list, such as 4 for 72
  // hours and 5 for 2 to 12 weeks.
  const char* const after[] = {"20分",     "8時間", "12時間",  "48時間", "72時間", "2～12週間",
                               "1～9か月", "1年",   "5～15年", "10年",   "15年"};
  ASSERT_EQ(HealthSteps().size(), std::size(after));
  for (std::size_t i = 0; i < std::size(after); ++i) {
    EXPECT_EQ(U(HealthAfterText(HealthSteps()[i])), after[i]);
    // Every description survives the trip through CP932 whole.
    const std::string what = U(HealthWhatText(i));
    EXPECT_EQ(what.find('?'), std::string::npos) << what;
    EXPECT_EQ(what.find("\xEF\xBF\xBD"), std::string::npos) << what;
    EXPECT_GT(what.size(), 9u);
  }
  EXPECT_EQ(U(HealthWhatText(0)), "心拍数と血圧が下がります。");
}

struct ReachedCase {
  const char* what;
  std::size_t step;
  TDateTime start, at;
};

// Months follow the calendar breakdown. From 31 January 2024, 1 March gives 1 + 29 = 30, short of
// 31, so no month has passed yet; 2 March gives 31 - 31 = 0 days and 1 month.
TEST(HealthReachedAt, ElapsedTimeForShortStepsTheWindowsCalendarForMonthsAndYears) {
  const TDateTime start = At(2024, 1, 31, 21, 15);
  const ReachedCase cases[] = {
      {"20 minutes", 0, start, At(2024, 1, 31, 21, 35)},
      {"8 hours, across midnight", 1, start, At(2024, 2, 1, 5, 15)},
      {"72 hours", 4, start, At(2024, 2, 3, 21, 15)},
      {"a range at its first bound: 2 weeks", 5, start, At(2024, 2, 14, 21, 15)},
      // The window shows 1 month for a start on 31 January only on 2 March (leap year).
      {"1 month after 31 January", 6, start, At(2024, 3, 2, 21, 15)},
      {"1 month after 10 January", 6, At(2024, 1, 10, 8, 30), At(2024, 2, 10, 8, 30)},
      {"1 year after 29 February", 7, At(2024, 2, 29), At(2025, 3, 1)},
      {"5 years", 8, At(2024, 1, 10, 8, 30), At(2029, 1, 10, 8, 30)},
      {"15 years", 10, At(2024, 1, 10, 8, 30), At(2039, 1, 10, 8, 30)},
  };
  for (const ReachedCase& c : cases) {
    const TDateTime at = HealthReachedAt(HealthSteps()[c.step], c.start);
    // Compared in whole milliseconds, as doubles reached by different sums may differ in the last
    // bits for the same moment.
    EXPECT_EQ(RoundToMs(at), RoundToMs(c.at)) << c.what << ": " << DateTimeText(at);
  }
}

TEST(HealthStates, ThreeDaysInReachedUpTo72HoursThenTimeToGo) {
  const TDateTime start = At(2026, 3, 10, 9, 0);
  const TDateTime now = At(2026, 3, 13, 9, 30);
  const std::vector<HealthState> states = HealthStates(start, now);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(states[i].Reached) << i;
  for (std::size_t i = 5; i < states.size(); ++i) EXPECT_FALSE(states[i].Reached) << i;
  EXPECT_EQ(U(HealthStateText(states[0])), "2026/03/10 09:20 に達成");
  EXPECT_EQ(U(HealthStateText(states[4])), "2026/03/13 09:00 に達成");
  // 2 weeks: 24 March 09:00, 10 days 23 hours 30 minutes away.
  EXPECT_EQ(U(HealthStateText(states[5])), "あと 10日 23時間 30分");
  // One year falls on 10 March 2027 at 09:00. Now's 09:30 is later in the day, so the 13th counts
  // as 14: 10 - 14 + 28 = 24 days with February borrowed, which leaves 11 months.
  EXPECT_EQ(U(HealthStateText(states[7])), "あと 11か月 24日 23時間 30分");
  EXPECT_EQ(NextHealthStep(start, now), 5u);
  EXPECT_EQ(U(HealthNextLine(start, now)), "次は 2～12週間: あと 10日 23時間 30分");
}

TEST(HealthStates, EdgesOfTheState) {
  const TDateTime start = At(2026, 3, 10, 9, 0);
  // A millisecond before 20 minutes, and at it.
  EXPECT_FALSE(HealthStates(start, At(2026, 3, 10, 9, 19, 59, 999))[0].Reached);
  EXPECT_TRUE(HealthStates(start, At(2026, 3, 10, 9, 20))[0].Reached);
  // Seconds are cut off, so the last 30 seconds read as 0 minutes although the step is not
  // reached.
  EXPECT_EQ(U(HealthNextLine(start, At(2026, 3, 10, 9, 19, 30))), "次は 20分: あと 0分");
  // A start in the future has reached nothing.
  for (const HealthState& s : HealthStates(At(2026, 4, 1), At(2026, 3, 1))) EXPECT_FALSE(s.Reached);
  // Everything reached: no next step, no line.
  EXPECT_EQ(NextHealthStep(start, At(2042, 1, 1)), std::nullopt);
  EXPECT_EQ(HealthNextLine(start, At(2042, 1, 1)), "");
}

TEST(HealthStepCrossed, TheHighestStepBetweenTwoMoments) {
  const TDateTime start = At(2026, 3, 10, 9, 0);
  EXPECT_EQ(HealthStepCrossed(start, At(2026, 3, 13, 8, 59, 59), At(2026, 3, 13, 9, 0)), 4u);
  // The first moment is excluded and the second included, so readings that follow on from each
  // other report a step once.
  EXPECT_EQ(HealthStepCrossed(start, At(2026, 3, 13, 9, 0), At(2026, 3, 13, 9, 0, 1)),
            std::nullopt);
  // 20 minutes, 8 hours and 12 hours all fall within this span; only the last is returned.
  EXPECT_EQ(HealthStepCrossed(start, At(2026, 3, 10, 9, 0), At(2026, 3, 10, 21, 0)), 2u);
  // The clock set back crosses nothing.
  EXPECT_EQ(HealthStepCrossed(start, At(2026, 3, 14), At(2026, 3, 12)), std::nullopt);
}

TEST(BreakdownText, FromTheFirstCountThatIsNotZero) {
  // Minutes are the smallest unit and are shown even when they are zero.
  EXPECT_EQ(U(BreakdownText({0, 0, 0, 0, 0, 59, 0})), "0分");
  EXPECT_EQ(U(BreakdownText({0, 0, 3, 0, 5, 0, 0})), "3日 0時間 5分");
  EXPECT_EQ(U(BreakdownText({2, 0, 0, 0, 0, 0, 0})), "2年 0か月 0日 0時間 0分");
}

}  // namespace
}  // namespace zumbrelo
