// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Settings.h"

namespace zumbrelo {

// How far past the turn of a second the refresh is woken: the timer and the clock may disagree
// by a millisecond, and a start in the future turns its seconds one millisecond later.
inline constexpr int kSecondMarginMs = 2;

// Milliseconds from the clock reading `now` until kSecondMarginMs past the next turn of the
// elapsed seconds counted from `start`: the next whole second of the clock when the start lies on
// a whole second, else the start's milliseconds within the second. 1 + margin to 1000 + margin.
int MsToNextSecond(TDateTime now, TDateTime start);

}  // namespace zumbrelo
