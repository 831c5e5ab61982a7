// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Schedule.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "counter/DateTime.h"
#include "counter/TaskBar.h"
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
      // Counting down to a start in the future the seconds turn one millisecond later: when
      // the clock's milliseconds have passed the start's.
      {At(5100), At(86'400'000 + 250), 153},
      {At(5250), At(86'400'000 + 250), 3},
      {At(5251), At(86'400'000 + 250), 1002},
      // Before 1899-12-30 the milliseconds still count on one line (the start is ahead).
      {-1.5 + 300.0 / 86'400'000.0, kDay, 703},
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

// Follows the wakes from a first tick at `now`: every wake must show the next second, no later
// than the margin after it turned, and one of the refreshes the whole-minute title.
testing::AssertionResult EverySecondFrom(const TSettings& settings, std::int64_t now, int step) {
  TickState state;
  if (!CounterTick(settings, At(now), state, '.'))
    return testing::AssertionFailure() << "no refresh";
  bool titleShown = TaskBarTitle(true, state.Past).has_value();
  for (int wake = 0; wake < 4; ++wake) {
    const int shown = state.LastSecond;
    now += MsToNextSecond(At(now), settings.StartTime);
    if (!CounterTick(settings, At(now), state, '.'))
      return testing::AssertionFailure() << "no refresh at " << now;
    if (state.Past.Sec != (shown + step + 60) % 60)
      return testing::AssertionFailure() << "second " << state.Past.Sec << " after " << shown;
    if (CalcPastTime(settings.StartTime, At(now - kSecondMarginMs - 1)).Sec != shown)
      return testing::AssertionFailure() << "second " << state.Past.Sec << " shown late";
    titleShown = titleShown || TaskBarTitle(true, state.Past).has_value();
  }
  if (!titleShown) return testing::AssertionFailure() << "no whole-minute title";
  return testing::AssertionSuccess();
}

// A tick may land on any millisecond next to a turn of the elapsed seconds (the timer and the
// clock disagree by a millisecond, a busy machine wakes late): from there on every second is
// shown, and with it the whole-minute title.
TEST(MsToNextSecond, FromATickBesideATurnEverySecondIsShown) {
  const struct {
    const char* what;
    std::int64_t startMs;  // relative to kDay
    int step;              // how the elapsed seconds move: +1 past, -1 future
  } starts[] = {
      {"past, on a whole second", -10 * 86'400'000LL, 1},
      {"past, 250 ms into a second", -86'400'000LL + 250, 1},
      {"past, 999 ms into a second", -86'400'000LL + 999, 1},
      {"future, on a whole second", 40 * 86'400'000LL, -1},
      {"future, 250 ms into a second", 40 * 86'400'000LL + 250, -1},
      {"future, 999 ms into a second", 40 * 86'400'000LL + 999, -1},
  };
  TSettings settings;
  settings.CigsPerDay = 20;
  settings.YensPerBox = 280;
  for (const auto& s : starts) {
    settings.StartTime = At(s.startMs);
    // The clock's millisecond at which its milliseconds equal the start's, where the next
    // second to show is a whole minute: the seconds reach 0 from 59, or drop to it from 1.
    const std::int64_t beside = s.step > 0 ? s.startMs + 40 * 86'400'000LL + 60'000
                                           : s.startMs - 40 * 86'400'000LL - 61'000;
    for (int landing = -2; landing <= 2; ++landing)
      EXPECT_TRUE(EverySecondFrom(settings, beside + landing, s.step))
          << s.what << ", first tick at " << landing << " ms";
  }
}

}  // namespace
}  // namespace zumbrelo
