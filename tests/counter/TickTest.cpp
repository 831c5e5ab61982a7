// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Tick.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <regex>

#include "tests/counter/DateAt.h"

namespace zumbrelo {

// Readable failures: every text in quotes.
void PrintTo(const CounterTexts& t, std::ostream* os) {
  // GoogleTest finds this function by argument-dependent lookup, so it stands in zumbrelo itself
  // and not in the unnamed namespace below.
  for (const auto* s : {&t.PastY, &t.PastM, &t.PastD, &t.PastH, &t.PastN, &t.PastS, &t.FreeCigs,
                        &t.FreeYens, &t.LifeD, &t.LifeH, &t.LifeN, &t.LifeS, &t.LifeL})
    *os << '"' << *s << "\" ";
}

namespace {

TSettings Profile(TDateTime start, std::int32_t cigs, std::int32_t yens) {
  TSettings s;
  s.StartTime = start;
  s.CigsPerDay = cigs;
  s.YensPerBox = yens;
  return s;
}

struct RefreshCase {
  const char* what;
  TDateTime start, now;
  std::int32_t cigs, yens;
  TPastTime past;
  std::int64_t totalSeconds;
  CounterTexts texts;  // the Past* texts are filled from `past`
};

// Takes only the calculated figures; the elapsed texts stay empty here, and WorkedRefreshes adds
// them from the expected breakdown.
CounterTexts Texts(const char* cigs, const char* yens, const char* d, const char* h, const char* n,
                   const char* s, const char* l) {
  CounterTexts t;
  t.FreeCigs = cigs;
  t.FreeYens = yens;
  t.LifeD = d;
  t.LifeH = h;
  t.LifeN = n;
  t.LifeS = s;
  t.LifeL = l;
  return t;
}

TPastTime Counts(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  // The cast is needed because an int variable may not narrow to 16 bits inside braces.
  const auto u = [](int v) { return static_cast<std::uint16_t>(v); };
  return {u(y), u(mo), u(d), u(h), u(mi), u(s), u(ms)};
}

TEST(CounterTick, WorkedRefreshes) {
  const TDateTime jan1 = At(2005, 1, 1);
  // The rows follow from three rates: cigarettes per day, 20 cigarettes to a box and 330 seconds
  // of life per cigarette. For 14 days, 1257645 / 86400 * 20 = 291.1215 cigarettes, / 20 * 280 =
  // 4075.701 yen, and * 330 = 96070.1 seconds, which is 1 day 2:41:10. The cigarette text is
  // padded on the left until its decimal separator lines up with that of the yen; if the yen text
  // is shorter, no blanks are added.
  const RefreshCase cases[] = {
      {"5 seconds", jan1, At(2005, 1, 1, 0, 0, 5), 20, 280, Counts(0, 0, 0, 0, 0, 5), 5,
       Texts("0.0012", "0.016", "0", "0", "0", "0", "381")},
      {"3 seconds", jan1, At(2005, 1, 1, 0, 0, 3), 1, 20, Counts(0, 0, 0, 0, 0, 3), 3,
       Texts("0.0000", "0.000", "0", "0", "0", "0", "011")},
      {"one day", jan1, At(2005, 1, 2), 20, 280, Counts(0, 0, 1, 0, 0, 0), 86400,
       Texts(" 20.0000", "280.000", "0", "1", "50", "0", "000")},
      {"yen shorter than cigarettes", jan1, At(2005, 1, 11, 0, 0, 1), 15, 10,
       Counts(0, 0, 10, 0, 0, 1), 864001, Texts("150.0002", "75.000", "0", "13", "45", "0", "057")},
      {"14 days", jan1, At(2005, 1, 15, 13, 20, 45), 20, 280, Counts(0, 0, 14, 13, 20, 45), 1257645,
       Texts(" 291.1215", "4075.701", "1", "2", "41", "10", "104")},
      {"730 days", At(2003, 1, 1), At(2004, 12, 31, 5, 6, 7), 40, 440, Counts(1, 11, 30, 5, 6, 7),
       63090367, Texts(" 29208.5032", "642587.071", "111", "13", "26", "46", "069")},
      {"30 years from 06:00", At(1975, 1, 1, 6), At(2005, 1, 1, 9, 10, 11), 60, 1000,
       Counts(30, 0, 0, 3, 10, 11), 946782611,
       Texts("  657487.9243", "32874396.220", "2511", "5", "43", "35", "020")},
      {"negative cigarettes", jan1, At(2005, 1, 11, 1, 2, 5), -20, 280, Counts(0, 0, 10, 1, 2, 5),
       867725, Texts(" -200.8623", "-2812.072", "0", "-18", "-24", "-44", "-548")},
      // 9.99998...: shown as 10.0000 but counted as one digit, so one space more than the
      // yen text "20.000" would need.
      {"just below 10 cigarettes", jan1, At(2005, 1, 1, 0, 0, 1), 863999, 40,
       Counts(0, 0, 0, 0, 0, 1), 1, Texts(" 10.0000", "20.000", "0", "0", "54", "59", "996")},
      {"no cigarettes", jan1, At(2005, 2, 3, 4, 5, 6), 0, 280, Counts(0, 1, 2, 4, 5, 6), 2865906,
       Texts("0.0000", "0.000", "0", "0", "0", "0", "000")},
      // The start lies one day ahead: the figures count the day as if it had passed.
      {"start in the future", At(2005, 1, 2, 12), At(2005, 1, 1, 12), 20, 280,
       Counts(0, 11, 30, 0, 0, 0), 86400, Texts(" 20.0000", "280.000", "0", "1", "50", "0", "000")},
      // Beyond 2^31 seconds the count goes on in 64 bits.
      {"100 years", At(1900, 1, 1), At(2000, 1, 1), 20, 280, Counts(100, 0, 0, 0, 0, 0), 3155673600,
       Texts("  730480.0000", "10226720.000", "2790", "0", "40", "0", "000")},
  };
  for (const auto& c : cases) {
    // A fresh state lets the first tick through whatever the second, even second 0 as in the
    // one-day row.
    TickState state;
    const auto texts = CounterTick(Profile(c.start, c.cigs, c.yens), c.now, state, '.');
    ASSERT_TRUE(texts) << c.what;
    // The elapsed texts are plain numbers without padding, so they are derived from the breakdown
    // and not repeated in each row.
    CounterTexts expected = c.texts;
    expected.PastY = std::to_string(c.past.Year);
    expected.PastM = std::to_string(c.past.Month);
    expected.PastD = std::to_string(c.past.Day);
    expected.PastH = std::to_string(c.past.Hour);
    expected.PastN = std::to_string(c.past.Min);
    expected.PastS = std::to_string(c.past.Sec);
    EXPECT_EQ(*texts, expected) << c.what;
    EXPECT_EQ(state.Past, c.past) << c.what;
    EXPECT_EQ(state.TotalSeconds, c.totalSeconds) << c.what;
    // The second just shown is remembered, because the next tick compares with it to decide
    // whether to refresh.
    EXPECT_EQ(state.LastSecond, c.past.Sec) << c.what;
    EXPECT_EQ(state.NowTime, c.now) << c.what;
  }
}

TEST(CounterTick, DecimalSeparatorComesFromTheCaller) {
  TickState state;
  const auto texts =
      CounterTick(Profile(At(2005, 1, 1), 20, 280), At(2005, 1, 15, 13, 20, 45), state, ',');
  ASSERT_TRUE(texts);
  // The separator passed in appears in both figures, and the padding is the same as with a point.
  EXPECT_EQ(texts->FreeCigs, " 291,1215");
  EXPECT_EQ(texts->FreeYens, "4075,701");
}

TEST(CounterTick, StartGuardLeavesEverythingAlone) {
  // Both StartUnset and 0.0 count as no start.
  for (const TDateTime start : {StartUnset, 0.0}) {
    TickState state;
    // Every field gets a value of its own, so a tick that wrote even one of them before reaching
    // the guard would be noticed.
    state.NowTime = 1.5;
    state.PastDays = 2.5;
    state.Past = Counts(1, 2, 3, 4, 5, 6, 7);
    state.TotalSeconds = 8;
    state.FreeCigs = 9.5;
    state.FreeYens = 10.5;
    state.LastSecond = 11;
    const TickState before = state;
    EXPECT_FALSE(CounterTick(Profile(start, 20, 280), At(2005, 1, 1), state, '.'));
    EXPECT_EQ(state.NowTime, before.NowTime);
    EXPECT_EQ(state.PastDays, before.PastDays);
    EXPECT_EQ(state.Past, before.Past);
    EXPECT_EQ(state.TotalSeconds, before.TotalSeconds);
    EXPECT_EQ(state.FreeCigs, before.FreeCigs);
    EXPECT_EQ(state.FreeYens, before.FreeYens);
    EXPECT_EQ(state.LastSecond, before.LastSecond);
  }
}

TEST(CounterTick, SecondsGateRefreshesOncePerElapsedSecond) {
  const TSettings settings = Profile(At(2005, 1, 1), 20, 280);
  TickState state;
  ASSERT_TRUE(CounterTick(settings, At(2005, 1, 1, 0, 0, 5, 100), state, '.'));
  EXPECT_EQ(state.TotalSeconds, 5);

  // Same second: the clock and the breakdown move, the figures do not.
  EXPECT_FALSE(CounterTick(settings, At(2005, 1, 1, 0, 0, 5, 900), state, '.'));
  EXPECT_EQ(state.Past.MSec, 900);
  EXPECT_EQ(state.TotalSeconds, 5);

  // Exactly a whole number of minutes later: the same second, still no refresh.
  EXPECT_FALSE(CounterTick(settings, At(2005, 1, 1, 0, 3, 5, 900), state, '.'));
  EXPECT_EQ(state.Past.Min, 3);
  EXPECT_EQ(state.TotalSeconds, 5);

  // The gate compares only the second of the minute, and 6 differs from 5. The total jumps from 5
  // to 3 * 60 + 6 = 186, so refreshes that did not happen lose no time.
  const auto texts = CounterTick(settings, At(2005, 1, 1, 0, 3, 6), state, '.');
  ASSERT_TRUE(texts);
  EXPECT_EQ(state.TotalSeconds, 186);
  EXPECT_EQ(texts->PastN, "3");
  EXPECT_EQ(texts->PastS, "6");
}

// Any double for start and now and any 32-bit profile: no crash, texts in their forms.
TEST(CounterTick, BadInputGivesTextsInTheirForms) {
  const double inf = std::numeric_limits<double>::infinity();
  // None of these values is StartUnset or 0.0, so the guard never applies and every first tick
  // must return texts.
  const double dates[] = {
      std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300, -1e300, 38412.5, -0.25};
  const std::int32_t amounts[] = {std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max(), -1, 0};
  const std::regex count("[0-9]+");
  // Cigarettes may have leading blanks and then show four decimals, or an exponent form when the
  // number is too large. The yen pattern below has three decimals and allows no blanks.
  const std::regex fixed4(" *(-?[0-9]+\\.[0-9]{4}|-?[0-9](\\.[0-9]+)?E[0-9]+)");
  const std::regex fixed3("-?[0-9]+\\.[0-9]{3}|-?[0-9](\\.[0-9]+)?E[0-9]+");
  const std::regex life("-?[0-9]+");
  // The milliseconds keep three digits even when small, and a negative profile puts a minus sign
  // in front of them.
  const std::regex lifeMs("-?[0-9]{3}");
  for (double start : dates) {
    for (double now : dates) {
      for (std::int32_t cigs : amounts) {
        for (std::int32_t yens : amounts) {
          // A new state for each combination keeps the seconds gate from suppressing a refresh
          // after an earlier one with the same second.
          TickState state;
          const auto t = CounterTick(Profile(start, cigs, yens), now, state, '.');
          ASSERT_TRUE(t);
          const std::string what = std::to_string(start) + " " + std::to_string(now) + " " +
                                   std::to_string(cigs) + " " + std::to_string(yens);
          for (const auto* s : {&t->PastY, &t->PastM, &t->PastD, &t->PastH, &t->PastN, &t->PastS})
            EXPECT_TRUE(std::regex_match(*s, count)) << *s << " " << what;
          EXPECT_TRUE(std::regex_match(t->FreeCigs, fixed4)) << t->FreeCigs << " " << what;
          EXPECT_TRUE(std::regex_match(t->FreeYens, fixed3)) << t->FreeYens << " " << what;
          for (const auto* s : {&t->LifeD, &t->LifeH, &t->LifeN, &t->LifeS})
            EXPECT_TRUE(std::regex_match(*s, life)) << *s << " " << what;
          EXPECT_TRUE(std::regex_match(t->LifeL, lifeMs)) << t->LifeL << " " << what;
          // A clock before the start or a date that is not a number must not give a negative
          // total.
          EXPECT_GE(state.TotalSeconds, 0) << what;
        }
      }
    }
  }
}

TEST(CounterTick, LargestFiguresStayRight) {
  // 0001-01-01 to 9999-12-31 with the largest profile: 16 cigarette digits, 24 yen digits.
  TickState state;
  const auto t = CounterTick(Profile(At(1, 1, 1), std::numeric_limits<std::int32_t>::max(),
                                     std::numeric_limits<std::int32_t>::max()),
                             At(9999, 12, 31), state, '.');
  ASSERT_TRUE(t);
  // 3652058 days lie between the two dates. The LL suffix matters, because the product with 86400
  // does not fit in 32 bits.
  EXPECT_EQ(state.TotalSeconds, 3652058LL * 86400);
  // Beyond the fixed form the figures have ten significant digits and an exponent. The padding
  // still counts whole digits: 24 for the yen minus 16 for the cigarettes gives the 8 blanks.
  EXPECT_EQ(t->FreeCigs, "        7.842734833E15");
  EXPECT_EQ(t->FreeYens, "8.421072401E23");
  // 2588102494855523580 seconds of life; the milliseconds come from the x87 product
  // 2588102494855523579904, which passes 64 bits.
  EXPECT_EQ(t->LifeD, "29954889986753");
  // These are the last three digits of the millisecond product above. Multiplying the whole
  // seconds by 1000 would give 000 instead.
  EXPECT_EQ(t->LifeL, "904");
}

}  // namespace
}  // namespace zumbrelo
