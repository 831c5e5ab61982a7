// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "counter/DateTime.h"

namespace zumbrelo {

// The application title at a refresh: the elapsed hours and minutes in full-width digits
// (CP932) when the option is on and the seconds are 0; nullopt leaves the title alone.
std::optional<std::string> TaskBarTitle(bool taskBarShowTime, const TPastTime& past);

struct BarState {
  int Position = 0;
  int Max = 0;
  bool Smooth = false;
};
// What to change on one bar; an empty field stays as it is.
struct BarChange {
  std::optional<int> Position;
  std::optional<bool> Smooth;
  friend bool operator==(const BarChange&, const BarChange&) = default;
};
struct BarsChange {
  BarChange OneDay, ThreeDays;
  friend bool operator==(const BarsChange&, const BarsChange&) = default;
};

// The progress-bar rule at a refresh, given the bars as they are now; returns only what differs.
BarsChange ProgressBarsChange(TDateTime now, TDateTime start, const TPastTime& past,
                              const BarState& oneDay, const BarState& threeDays);

}  // namespace zumbrelo
