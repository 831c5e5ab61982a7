// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "base/Time.h"

namespace zumbrelo {

// The date-time of a day number (days since 1899-12-30) and a time of day in milliseconds: the
// time of day is a date-time of its own (milliseconds over 86,400,000), and the sum of the two is
// formed in extended precision and stored as a double.
TDateTime LocalDateTime(std::int64_t days, std::int64_t msOfDay);

// The current local date-time at millisecond resolution. A change of the time zone is followed:
// a changed TZ at the next reading, a changed /etc/localtime (TZ unset) at the first reading of
// the next clock second.
TDateTime CurrentLocalDateTime();
// The local date-time of a moment in seconds since 1970 (a file's modification time).
TDateTime LocalDateTimeOf(std::int64_t unixSeconds);

}  // namespace zumbrelo
