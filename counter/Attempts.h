// SPDX-License-Identifier: GPL-3.0-or-later
// The attempts at quitting: the current one and the recorded ones, their figures and totals, and
// starting afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "counter/DateTime.h"
#include "settings/Settings.h"

namespace zumbrelo {

struct AttemptRow {
  TDateTime Start = 0, End = 0;  // End is now for the current attempt
  bool Current = false;
  std::optional<std::size_t>
      Index;            // the attempt's place in TSettings::History; none for the current
  std::int64_t Ms = 0;  // its length
  TPastTime Length{};   // its length by the window's breakdown
  std::string FreeCigs, FreeYens;  // as the window computes them, with the settings of now
};

struct AttemptTotals {
  std::int64_t TotalMs = 0;    // every attempt's length together
  std::int64_t LongestMs = 0;  // the longest one's
  TPastTime Longest{};
  std::size_t Count = 0;
};

// Whether starting afresh is offered: a start is set and does not lie in the future.
bool CanStartAfresh(const TSettings& settings, TDateTime now);
// Records the current attempt (start to now), starts again at `now` and forgets the last
// milestone announced (the file's time tells what the new start reached before the next run).
// False, nothing changed, when CanStartAfresh is false.
bool StartAfresh(TSettings& settings, TDateTime now);

// Every attempt newest first (by its start), the current one on top when a start is set.
std::vector<AttemptRow> AttemptRows(const TSettings& settings, TDateTime now,
                                    char decimalSeparator);
AttemptTotals Totals(const std::vector<AttemptRow>& rows);
// The current attempt's row alone (the top row of AttemptRows); nullopt without a start.
std::optional<AttemptRow> CurrentAttempt(const TSettings& settings, TDateTime now,
                                         char decimalSeparator);

// "123日 4時間 5分" for a span of milliseconds: whole days, hours and minutes.
std::string SpanText(std::int64_t ms);

}  // namespace zumbrelo
