// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Attempts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Cp932.h"
#include "tests/counter/DateAt.h"

namespace zumbrelo {
namespace {

// Checks how an attempt is closed and how attempts are listed. StartAfresh moves the running
// attempt into History and restarts the count at the same moment, AttemptRows joins History with
// the running attempt, and Totals adds the rows up. Counting() supplies the rates behind the
// expected figures: 20 cigarettes a day at 280 yen a box.
TSettings Counting(TDateTime start) {
  TSettings s;
  s.StartTime = start;
  s.CigsPerDay = 20;
  s.YensPerBox = 280;
  s.LastMilestone = 3;
  return s;
}

TEST(StartAfresh, RecordsTheAttemptAndStartsNow) {
  const TDateTime start = At(2026, 3, 10, 9, 0), now = At(2026, 3, 13, 9, 30);
  TSettings s = Counting(start);
  ASSERT_TRUE(CanStartAfresh(s, now));
  ASSERT_TRUE(StartAfresh(s, now));
  EXPECT_EQ(s.History, (std::vector<TAttempt>{{start, now}}));
  EXPECT_EQ(s.StartTime, now);
  EXPECT_EQ(s.LastMilestone, kMilestoneUnknown);
  // At the very start of the new attempt it can be recorded again (an attempt of no length).
  EXPECT_TRUE(CanStartAfresh(s, now));
}

TEST(StartAfresh, NotWithoutAStartNorWithOneInTheFuture) {
  const TDateTime now = At(2026, 3, 13, 9, 30);
  for (TDateTime start : {StartUnset, 0.0, At(2026, 3, 13, 9, 30, 0, 1)}) {
    TSettings s = Counting(start);
    // A refused call must leave the settings as they were, so the whole struct is compared with
    // this copy.
    const TSettings before = s;
    EXPECT_FALSE(CanStartAfresh(s, now)) << start;
    EXPECT_FALSE(StartAfresh(s, now)) << start;
    EXPECT_EQ(s, before);
  }
}

TEST(AttemptRows, NewestFirstTheCurrentOnTopWithTheWindowsFigures) {
  TSettings s = Counting(At(2026, 3, 10, 9, 0));
  // These are not in date order, so the rows have to be sorted. Index is the place in History:
  // newest first gives 1, 2, 0 below the running attempt, which is not in History and has no
  // index.
  s.History = {{At(2025, 1, 1), At(2025, 1, 8)},          // 7 days
               {At(2026, 1, 1, 12), At(2026, 3, 1, 12)},  // 59 days
               {At(2025, 6, 1), At(2025, 6, 1, 1)}};      // 1 hour
  const std::vector<AttemptRow> rows = AttemptRows(s, At(2026, 3, 13, 9, 30), '.');
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(rows[0].Current);
  EXPECT_EQ(rows[0].Index, std::nullopt);
  EXPECT_EQ(rows[1].Index, 1u);
  EXPECT_EQ(rows[2].Index, 2u);
  EXPECT_EQ(rows[3].Index, 0u);
  EXPECT_EQ(rows[3].Length, (TPastTime{0, 0, 7, 0, 0, 0, 0}));
  // 7 days at 20 a day are 140 cigarettes; at 20 to a box that is 7 boxes of 280 yen, or 1960.
  EXPECT_EQ(rows[3].FreeCigs, "140.0000");
  EXPECT_EQ(rows[3].FreeYens, "1960.000");
  EXPECT_EQ(rows[1].Length, (TPastTime{0, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(rows[0].Length, (TPastTime{0, 0, 3, 0, 30, 0, 0}));

  const AttemptTotals totals = Totals(rows);
  EXPECT_EQ(totals.Count, 4u);
  const std::int64_t day = 86'400'000, hour = 3'600'000;
  EXPECT_EQ(totals.TotalMs, 7 * day + 59 * day + hour + 3 * day + hour / 2);
  EXPECT_EQ(totals.LongestMs, 59 * day);
  // The same span in calendar terms: the 59 days from 1 January to 1 March are 2 months.
  EXPECT_EQ(totals.Longest, (TPastTime{0, 2, 0, 0, 0, 0, 0}));
  // SpanText stops at days: 7 + 59 + 3 stay 69 days and are not turned into months.
  EXPECT_EQ(Cp932ToUtf8(SpanText(totals.TotalMs)), "69日 1時間 30分");
}

TEST(AttemptRows, WithoutAStartOnlyTheRecordedOnes) {
  TSettings s = Counting(StartUnset);
  EXPECT_TRUE(AttemptRows(s, At(2026, 1, 1), '.').empty());
  EXPECT_EQ(Totals({}).Count, 0u);
  s.History = {{At(2025, 1, 1), At(2025, 1, 2)}};
  const std::vector<AttemptRow> rows = AttemptRows(s, At(2026, 1, 1), '.');
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(rows[0].Current);
}

}  // namespace
}  // namespace zumbrelo
