// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "counter/DateTime.h"
#include "settings/Settings.h"

namespace zumbrelo {

// The counter's state between ticks.
struct TickState {
  TDateTime NowTime = 0.0;
  double PastDays = 0.0;
  TPastTime Past{};
  // 64 bits: elapsed times of 2^31 seconds (about 68 years) and more stay right.
  std::int64_t TotalSeconds = 0;
  double FreeCigs = 0.0;
  double FreeYens = 0.0;
  std::uint16_t LastSecond = 60;
};

// Every text of the counter's edits at a refresh (ASCII).
struct CounterTexts {
  std::string PastY, PastM, PastD, PastH, PastN, PastS;
  std::string FreeCigs, FreeYens;
  std::string LifeD, LifeH, LifeN, LifeS, LifeL;
  friend bool operator==(const CounterTexts&, const CounterTexts&) = default;
};

// One tick at `now`: nullopt on the start guard (state untouched) or the seconds gate (only
// NowTime, PastDays and Past move); otherwise the refresh with every text. Start and now are
// taken through ClampDateTime, so NowTime holds the clamped value.
std::optional<CounterTexts> CounterTick(const TSettings& settings, TDateTime now, TickState& state,
                                        char decimalSeparator);

}  // namespace zumbrelo
