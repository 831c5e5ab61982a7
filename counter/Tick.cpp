// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Tick.h"

#include <cmath>
#include <limits>

#include "counter/NumberText.h"

namespace zumbrelo {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the tick's figures need the 80-bit x87 extended format");

std::optional<CounterTexts> CounterTick(const TSettings& settings, TDateTime now, TickState& state,
                                        char decimalSeparator) {
  if (settings.StartTime == StartUnset || settings.StartTime == 0.0) return std::nullopt;
  const TDateTime start = ClampDateTime(settings.StartTime);

  state.NowTime = ClampDateTime(now);
  const double difference = ElapsedDays(start, state.NowTime);
  state.PastDays = std::fabs(difference);
  state.Past = detail::CalcPastTimeClamped(start, state.NowTime, difference);

  if (state.Past.Sec == state.LastSecond) return std::nullopt;
  state.LastSecond = state.Past.Sec;

  const TPastTime& past = state.Past;
  CounterTexts t;
  t.PastY = IntToStr(past.Year);
  t.PastM = IntToStr(past.Month);
  t.PastD = IntToStr(past.Day);
  t.PastH = IntToStr(past.Hour);
  t.PastN = IntToStr(past.Min);
  t.PastS = IntToStr(past.Sec);

  // Start and now lie in 0001-01-01 to 9999-12-31, so PastDays stays below 3.7 million days and
  // both conversions to 64 bits below are defined: the largest, the life gained with 2^31
  // cigarettes a day over the whole span, is about 2.6e18 seconds, against 2^63 ≈ 9.2e18.
  state.TotalSeconds = static_cast<std::int64_t>(state.PastDays) * 86400 +
                       static_cast<std::int64_t>(past.Hour) * 3600 +
                       static_cast<std::int64_t>(past.Min) * 60 + past.Sec;
  state.FreeCigs = static_cast<double>(static_cast<long double>(settings.CigsPerDay) *
                                       (static_cast<long double>(state.TotalSeconds) / 86400.0L));
  state.FreeYens = static_cast<double>(static_cast<long double>(settings.YensPerBox) *
                                       static_cast<long double>(state.FreeCigs) / 20.0L);

  const int cigDigits = DigitCount(state.FreeCigs);
  const int yenDigits = DigitCount(state.FreeYens);
  t.FreeCigs = FormatFixed(state.FreeCigs, 4, decimalSeparator);
  if (yenDigits > cigDigits)
    t.FreeCigs.insert(0, static_cast<std::size_t>(yenDigits - cigDigits), ' ');
  t.FreeYens = FormatFixed(state.FreeYens, 3, decimalSeparator);

  const long double lifeSeconds = static_cast<long double>(state.FreeCigs) * 5.5L * 60.0L;
  std::int64_t seconds = static_cast<std::int64_t>(lifeSeconds);
  t.LifeD = IntToStr(seconds / 86400);
  seconds %= 86400;
  t.LifeH = IntToStr(seconds / 3600);
  seconds %= 3600;
  t.LifeN = IntToStr(seconds / 60);
  t.LifeS = IntToStr(seconds % 60);
  // fmod is exact, so the milliseconds stay right even where the count passes 64 bits.
  const long double lifeMs = std::fmod(std::trunc(lifeSeconds * 1000.0L), 1000.0L);
  t.LifeL = FormatMinDigits(static_cast<std::int64_t>(lifeMs), 3);
  return t;
}

}  // namespace zumbrelo
