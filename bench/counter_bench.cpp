// SPDX-License-Identifier: GPL-3.0-or-later
// The counter's tick against a bare clock read: a tick that the seconds gate ends (a wake before
// the second has turned), a refreshing tick with every text, the title and the bars, and the
// clock alone, with and without following the time zone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>

#include "counter/Clock.h"
#include "counter/DateTime.h"
#include "counter/TaskBar.h"
#include "counter/Tick.h"

namespace zumbrelo {
namespace {

TSettings Profile() {
  TSettings s;
  s.StartTime = 38353.25;  // 2005-01-01 06:00
  s.CigsPerDay = 20;
  s.YensPerBox = 280;
  s.TaskBarShowTime = true;
  return s;
}

// The clock as the program reads it, following the time zone.
void BM_ClockRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CurrentLocalDateTime());
}
BENCHMARK(BM_ClockRead);

// The clock alone: the same reading without any look at the time zone.
void BM_ClockReadBare(benchmark::State& state) {
  for (auto _ : state) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::time_t seconds = now.tv_sec;
    std::tm local{};
    localtime_r(&seconds, &local);
    const std::int64_t localSeconds = seconds + local.tm_gmtoff;
    benchmark::DoNotOptimize(LocalDateTime(localSeconds / 86400 + kUnixEpochDay,
                                           localSeconds % 86400 * 1000 + now.tv_nsec / 1'000'000));
  }
}
BENCHMARK(BM_ClockReadBare);

// What following the zone on every reading would cost: tzset() stats /etc/localtime when TZ is
// unset.
void BM_TzSet(benchmark::State& state) {
  for (auto _ : state) tzset();
}
BENCHMARK(BM_TzSet);

void BM_TickGated(benchmark::State& state) {
  const TSettings settings = Profile();
  TickState tick;
  std::int64_t refreshes = 0;
  for (auto _ : state) {
    const auto texts = CounterTick(settings, CurrentLocalDateTime(), tick, '.');
    // Once per wall-clock second the gate opens; that refresh is counted, not hidden.
    refreshes += texts.has_value();
    benchmark::DoNotOptimize(tick);
  }
  state.counters["refreshes"] = static_cast<double>(refreshes);
}
BENCHMARK(BM_TickGated);

void BM_TickRefresh(benchmark::State& state) {
  const TSettings settings = Profile();
  TickState tick;
  BarState oneDay{0, 288, false}, threeDays{0, 864, false};
  for (auto _ : state) {
    tick.LastSecond = 60;  // opens the seconds gate
    const auto texts = CounterTick(settings, CurrentLocalDateTime(), tick, '.');
    benchmark::DoNotOptimize(texts);
    // A whole-minute Past so the title is built too.
    TPastTime past = tick.Past;
    past.Sec = 0;
    benchmark::DoNotOptimize(TaskBarTitle(settings.TaskBarShowTime, past));
    benchmark::DoNotOptimize(
        ProgressBarsChange(tick.NowTime, settings.StartTime, tick.Past, oneDay, threeDays));
  }
}
BENCHMARK(BM_TickRefresh);

}  // namespace
}  // namespace zumbrelo

BENCHMARK_MAIN();
