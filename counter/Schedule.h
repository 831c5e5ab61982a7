// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Time.h"

namespace zumbrelo {

// How far past the turn of a second the refresh is woken: the timer and the clock may disagree
// by a millisecond.
inline constexpr int kSecondMarginMs = 2;

// Milliseconds from the clock reading `now` until kSecondMarginMs past the next turn of the
// elapsed seconds counted from `start`, as the tick counts them: from a start in the past they
// turn where the clock's milliseconds within the second reach the start's, towards a start in
// the future one millisecond later. 1 + margin to 1000 + margin.
int MsToNextSecond(TDateTime now, TDateTime start);

}  // namespace zumbrelo
