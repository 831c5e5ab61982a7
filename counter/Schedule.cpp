// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Schedule.h"

#include <cstdint>

#include "counter/DateTime.h"

namespace zumbrelo {

namespace {

std::int64_t MsIntoSecond(std::int64_t ms) {
  const std::int64_t r = ms % 1000;
  return r < 0 ? r + 1000 : r;
}

}  // namespace

int MsToNextSecond(TDateTime now, TDateTime start) {
  // The tick counts whole milliseconds of now − start, so its seconds turn where now's
  // milliseconds within the second reach the start's.
  const std::int64_t startMs = RoundToMs(ClampDateTime(start));
  const std::int64_t nowMs = RoundToMs(ClampDateTime(now));
  const std::int64_t into = MsIntoSecond(MsIntoSecond(nowMs) - MsIntoSecond(startMs));
  return static_cast<int>(1000 - into) + kSecondMarginMs;
}

}  // namespace zumbrelo
