// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zumbrelo {

// Date-times are days since 1899-12-30 00:00; the fraction is the time of day.
using TDateTime = double;

// 2001-01-01 00:00 in the Start key means "no start time set".
inline constexpr TDateTime StartUnset = 36892.0;

}  // namespace zumbrelo
