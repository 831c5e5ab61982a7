// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "base/Time.h"
#include "counter/Tick.h"

namespace zumbrelo {

// Milestones in order: 1, 3 days; 1, 2 weeks; 1, 3, 6 months; then 1 year, 2 years, ...
// A milestone is named by its index in that order (0 is one day, 7 one year, 8 two years).

// How many milestones the time from start to now has reached: days and weeks count whole
// elapsed days, months and years the calendar breakdown that the window shows. 0 when now lies
// before the start.
int MilestonesReached(TDateTime start, TDateTime now);

// The notification's summary (e.g. "禁煙 1週間") and body (cigarettes and yen as the window
// shows them), CP932.
std::string MilestoneSummary(int milestone);
std::string MilestoneBody(const CounterTexts& texts);

}  // namespace zumbrelo
