// SPDX-License-Identifier: GPL-3.0-or-later
// The figure and the tooltip text of the counter's panel icon.
#pragma once

#include <string>

#include "base/Time.h"
#include "counter/Tick.h"

namespace zumbrelo {

// The figure drawn on the panel icon (CP932): the whole days from start to now ("0" to "999"),
// past 999 days the whole calendar years followed by "年". A start in the future counts the time
// until the start as if it had passed, as the window's figures do. Empty while no start is set
// (StartUnset or 0): the icon stays plain.
std::string TrayFigure(TDateTime start, TDateTime now);

// The icon's tooltip below the window's caption (CP932): the elapsed time as the window shows it
// down to the minute (the tooltip is renewed once a minute), and the money saved.
std::string TrayToolTip(const CounterTexts& texts);

}  // namespace zumbrelo
