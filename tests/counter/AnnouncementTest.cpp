// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Announcement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/Cp932.h"
#include "tests/counter/DateAt.h"

namespace zumbrelo {
namespace {

const TDateTime kStart = At(2026, 3, 13, 12, 0);

// What one refresh says: the summary in UTF-8, or "" for nothing.
struct Refresh {
  TDateTime start, now;
  const char* said;
};

// One run after another with the remembered milestone carried between them, as the file does;
// each run knows when the file was last written: at the last refresh of the run before.
void ExpectRuns(const char* what, std::int32_t remembered,
                const std::vector<std::vector<Refresh>>& runs, std::int32_t rememberedAfter) {
  for (std::size_t r = 0; r < runs.size(); ++r) {
    AnnounceState state;
    if (r > 0 && !runs[r - 1].empty()) state.LastRun = runs[r - 1].back().now;
    for (std::size_t i = 0; i < runs[r].size(); ++i) {
      const Refresh& refresh = runs[r][i];
      const AnnounceResult result = AnnounceStep(state, remembered, refresh.start, refresh.now);
      const std::string said =
          result.Say ? Cp932ToUtf8(AnnouncementSummary(*result.Say)) : std::string();
      EXPECT_EQ(said, refresh.said) << what << ", run " << r << ", refresh " << i;
    }
  }
  EXPECT_EQ(remembered, rememberedAfter) << what;
}

TEST(AnnounceStep, AMilestoneReachedWhileNotRunningIsToldOnceAtTheNextStart) {
  ExpectRuns("stopped before 3 days, started after: 3 days once, then nothing", -1,
             {{{kStart, At(2026, 3, 14, 13), "禁煙 1日を達成しました（前回の終了後）"}},
              {{kStart, At(2026, 3, 17), "禁煙 3日を達成しました（前回の終了後）"},
               {kStart, At(2026, 3, 17, 0, 0, 1), ""}},
              {{kStart, At(2026, 3, 17, 0, 5), ""}}},
             1);
  ExpectRuns("several missed: only the highest", -1,
             {{{kStart, At(2026, 3, 21), "禁煙 1週間を達成しました（前回の終了後）"}}}, 2);
  ExpectRuns("nothing reached yet", -1, {{{kStart, At(2026, 3, 13, 18), ""}}}, -1);
}

TEST(AnnounceStep, AFileThatNeverRememberedStartsFromABaseline) {
  // As before milestones were remembered: the first refresh only sets the baseline, a crossing
  // is told and then remembered.
  ExpectRuns("a file from before", kMilestoneUnknown,
             {{{kStart, At(2026, 3, 20, 11), ""},
               {kStart, At(2026, 3, 20, 11, 59, 59), ""},
               {kStart, At(2026, 3, 20, 12), "禁煙 1週間"}},
              {{kStart, At(2026, 3, 20, 12, 0, 30), ""}}},
             2);
  ExpectRuns("a file from before that sees nothing new stays unknown", kMilestoneUnknown,
             {{{kStart, At(2026, 3, 20, 11), ""}, {kStart, At(2026, 3, 20, 11, 0, 1), ""}}},
             kMilestoneUnknown);
}

TEST(AnnounceStep, TheSameStartRebuiltByTheDialogIsNoNewStart) {
  // 2005-01-03 12:30 as the file stores it, then as the dialog's OK rebuilds it from its fields.
  const TDateTime stored = 38355.5208333333, rebuilt = At(2005, 1, 3, 12, 30);
  ASSERT_NE(stored, rebuilt);
  ExpectRuns("crossed, then back and forward over a rebuilt start", kMilestoneUnknown,
             {{{stored, At(2005, 1, 10, 12, 29, 59), ""},
               {rebuilt, At(2005, 1, 10, 12, 30), "禁煙 1週間"},
               {rebuilt, At(2005, 1, 9), ""},
               {stored, At(2005, 1, 10, 12, 31), ""}}},
             2);
}

TEST(AnnounceStep, WithoutARememberedMilestoneTheFilesTimeTellsWhatWasMissed) {
  // Last written before one day, started after three days: three days, once.
  std::int32_t remembered = kMilestoneUnknown;
  AnnounceState state;
  state.LastRun = At(2026, 3, 14, 6);
  const AnnounceResult r = AnnounceStep(state, remembered, kStart, At(2026, 3, 16, 13));
  ASSERT_TRUE(r.Say);
  EXPECT_EQ(Cp932ToUtf8(AnnouncementSummary(*r.Say)), "禁煙 3日を達成しました（前回の終了後）");
  EXPECT_EQ(remembered, 1);
  // Last written after both: nothing; a file time ahead of the clock counts as now.
  for (TDateTime lastRun : {At(2026, 3, 16, 12, 30), At(2027, 1, 1)}) {
    std::int32_t unknown = kMilestoneUnknown;
    AnnounceState again;
    again.LastRun = lastRun;
    EXPECT_FALSE(AnnounceStep(again, unknown, kStart, At(2026, 3, 16, 13)).Say);
    EXPECT_EQ(unknown, kMilestoneUnknown);
  }
}

TEST(AnnounceStep, TheClockJumpingForwardAndBack) {
  ExpectRuns("forward past 3 days while running", 0,
             {{{kStart, At(2026, 3, 15), ""},
               {kStart, At(2026, 3, 17), "禁煙 3日を達成しました（中断の間に）"},
               // Back, and forward over it again: never twice.
               {kStart, At(2026, 3, 15), ""},
               {kStart, At(2026, 3, 16, 11, 59, 59), ""},
               {kStart, At(2026, 3, 16, 12), ""}}},
             1);
  // A jump that lands just past a milestone is the counter crossing it.
  ExpectRuns("forward to just past one day", -1,
             {{{kStart, At(2026, 3, 13, 13), ""}, {kStart, At(2026, 3, 14, 12, 0, 2), "禁煙 1日"}}},
             0);
}

TEST(AnnounceStep, ANewStartIsABaseline) {
  const TDateTime later = At(2026, 3, 1);
  ExpectRuns("the dialog sets a start 12 days back", 0,
             {{{kStart, At(2026, 3, 13, 13), ""}, {later, At(2026, 3, 13, 13, 0, 1), ""}},
              {{later, At(2026, 3, 13, 14), ""}}},
             kMilestoneUnknown);
  ExpectRuns("started afresh: counted anew, the next run from the file's time", -1,
             {{{kStart, At(2026, 3, 14, 12, 0, 1), "禁煙 1日を達成しました（前回の終了後）"},
               {At(2026, 3, 14, 12, 0, 1), At(2026, 3, 14, 12, 0, 2), ""}},
              {{At(2026, 3, 14, 12, 0, 1), At(2026, 3, 15, 12, 0, 2),
                "禁煙 1日を達成しました（前回の終了後）"}},
              {{At(2026, 3, 14, 12, 0, 1), At(2026, 3, 15, 12, 5), ""}}},
             0);
}

TEST(AnnounceStep, AHealthStepCrossedWhileRunningGoesWithTheMilestone) {
  std::int32_t remembered = 0;
  AnnounceState state;
  EXPECT_FALSE(AnnounceStep(state, remembered, kStart, At(2026, 3, 16, 11, 59, 59)).Say);
  const AnnounceResult at72 = AnnounceStep(state, remembered, kStart, At(2026, 3, 16, 12));
  ASSERT_TRUE(at72.Say);
  EXPECT_TRUE(at72.LastChanged);
  EXPECT_EQ(Cp932ToUtf8(AnnouncementSummary(*at72.Say)), "禁煙 3日");
  CounterTexts texts;
  texts.FreeCigs = " 60.0000";
  texts.FreeYens = "840.000";
  EXPECT_EQ(Cp932ToUtf8(AnnouncementBody(*at72.Say, texts)),
            "72時間: 気管支がゆるんで呼吸が楽になり、体力が高まります。\n"
            "吸わなかった煙草 60.0000本\n浮いたタバコ代 840.000円");

  // 20 minutes: a step without a milestone.
  remembered = -1;
  state = AnnounceState{};
  EXPECT_FALSE(AnnounceStep(state, remembered, kStart, At(2026, 3, 13, 12, 19, 59)).Say);
  const AnnounceResult at20 = AnnounceStep(state, remembered, kStart, At(2026, 3, 13, 12, 20));
  ASSERT_TRUE(at20.Say);
  EXPECT_FALSE(at20.LastChanged);
  EXPECT_EQ(Cp932ToUtf8(AnnouncementSummary(*at20.Say)), "禁煙 20分");
  // The next program start says nothing of 20 minutes.
  state = AnnounceState{};
  EXPECT_FALSE(AnnounceStep(state, remembered, kStart, At(2026, 3, 13, 12, 20, 1)).Say);
}

}  // namespace
}  // namespace zumbrelo
