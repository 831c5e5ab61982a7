// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Schedule.h"

#include <cstdint>

#include "counter/DateTime.h"

namespace zumbrelo {

int MsToNextSecond(TDateTime now, TDateTime start) {
  // The tick's own count of whole milliseconds from start to now, whose seconds it shows.
  const std::int64_t elapsed = RoundToMs(ElapsedDays(ClampDateTime(start), ClampDateTime(now)));
  // Counting up, the seconds turn when the count reaches the next thousand; counting down to a
  // start in the future, when it drops below the thousand it is on.
  const std::int64_t toTurn = elapsed >= 0 ? 1000 - elapsed % 1000 : -elapsed % 1000 + 1;
  return static_cast<int>(toTurn) + kSecondMarginMs;
}

}  // namespace zumbrelo
