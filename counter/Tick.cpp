#include "counter/Tick.h"

#include <cmath>
#include <limits>

#include "counter/NumberText.h"

namespace zumbrelo {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the tick's figures need the 80-bit x87 extended format");

namespace {

// Trunc into 64 bits. Within the clamped date-time span every caller's value fits; the
// saturation only keeps the conversion defined.
std::int64_t TruncTo64(long double value) {
  constexpr long double kLimit = 9.2e18L;
  constexpr std::int64_t kSaturated = 9'200'000'000'000'000'000;
  if (std::isnan(value)) return 0;
  if (value >= kLimit) return kSaturated;
  if (value <= -kLimit) return -kSaturated;
  return static_cast<std::int64_t>(value);
}

}  // namespace

std::optional<CounterTexts> CounterTick(const TSettings& settings, TDateTime now, TickState& state,
                                        char decimalSeparator) {
  if (settings.StartTime == StartUnset || settings.StartTime == 0.0) return std::nullopt;
  const TDateTime start = ClampDateTime(settings.StartTime);

  state.NowTime = ClampDateTime(now);
  const long double difference =
      static_cast<long double>(state.NowTime) - static_cast<long double>(start);
  state.PastDays = static_cast<double>(difference < 0 ? -difference : difference);
  state.Past = CalcPastTime(start, state.NowTime);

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

  state.TotalSeconds = TruncTo64(state.PastDays) * 86400 + past.Hour * 3600 + past.Min * 60 +
                       past.Sec;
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
  std::int64_t seconds = TruncTo64(lifeSeconds);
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
