// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Schedule.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "counter/DateTime.h"
#include "counter/Tick.h"

namespace zumbrelo {
namespace {

constexpr TDateTime kDay = 45000.0;  // 2023-03-15 00:00

// A clock reading `ms` milliseconds after kDay (ms may be negative).
TDateTime At(std::int64_t ms) {
  return kDay + static_cast<double>(ms) / 86'400'000.0;
}

TEST(MsToNextSecond, WakesJustPastTheNextTurnOfTheElapsedSeconds) {
  static_assert(kSecondMarginMs == 2);
  const struct {
    TDateTime now, start;
    int expected;
  } cases[] = {
      // A start on a whole second: the clock's whole seconds.
      {At(5000), kDay, 1002},  // on the turn itself: that second is shown by this very tick
      {At(5001), kDay, 1001},
      {At(5002), kDay, 1000},  // a wake on time arms a whole second
      {At(5300), kDay, 702},
      {At(5998), kDay, 4},
      {At(5999), kDay, 3},
      {At(3'723'456), 38353.25, 546},  // 01:02:03.456, start 2005-01-01 06:00
      // No start (the tick's guard holds): the clock's whole seconds still.
      {At(5300), StartUnset, 702},
      {At(5300), 0.0, 702},
      // A start with milliseconds: its seconds turn at those milliseconds of the clock.
      {At(5100), At(-86'400'000 + 250), 152},
      {At(5250), At(-86'400'000 + 250), 1002},
      {At(5400), At(-86'400'000 + 250), 852},
      {At(5100), At(-999), 903},
      {At(5000), At(-999), 3},
      // A start in the future turns the same way (and one millisecond later, inside the margin).
      {At(5100), At(86'400'000 + 250), 152},
      // Before 1899-12-30 the milliseconds still count on one line.
      {-1.5 + 300.0 / 86'400'000.0, kDay, 702},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MsToNextSecond(c.now, c.start), c.expected) << c.now << " " << c.start;
}

// Waking after each delay always finds the elapsed seconds turned by one, and no more than a few
// milliseconds after they turned: no second is skipped or shown late, whatever the start.
TEST(MsToNextSecond, EveryWakeFindsTheNextSecond) {
  const struct {
    std::int64_t startMs;  // relative to kDay
    int step;              // how the elapsed seconds move: +1 past, -1 future
  } starts[] = {
      {-10 * 86'400'000LL, 1},     {-86'400'000LL + 1, 1},        {-86'400'000LL + 250, 1},
      {-86'400'000LL + 999, 1},    {40 * 86'400'000LL + 250, -1}, {40 * 86'400'000LL, -1},
      {40 * 86'400'000LL + 1, -1},
  };
  TSettings settings;
  settings.CigsPerDay = 20;
  settings.YensPerBox = 280;
  for (const auto& s : starts) {
    SCOPED_TRACE(s.startMs);
    settings.StartTime = At(s.startMs);
    TickState state;
    std::int64_t now = 12'345'678;
    ASSERT_TRUE(CounterTick(settings, At(now), state, '.').has_value());
    for (int wake = 0; wake < 1500; ++wake) {
      const int previous = state.LastSecond;
      const int delay = MsToNextSecond(At(now), settings.StartTime);
      ASSERT_GE(delay, 1);
      now += delay;
      ASSERT_TRUE(CounterTick(settings, At(now), state, '.').has_value()) << now;
      ASSERT_EQ(state.Past.Sec, (previous + s.step + 60) % 60) << now;
      // Three milliseconds earlier the second had not turned yet.
      ASSERT_EQ(CalcPastTime(settings.StartTime, At(now - 3)).Sec, previous) << now;
    }
  }
}

}  // namespace
}  // namespace zumbrelo
