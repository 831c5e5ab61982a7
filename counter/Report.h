// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "counter/Tick.h"

namespace zumbrelo {

// Puts spaces in front of s until it has `width` characters; never shortens it. s is CP932: a
// lead byte (0x81-0x9F, 0xE0-0xFC) and the byte after it are one character.
void PadLeft(std::string& s, std::size_t width);

// The four-line clipboard report (CP932, CR LF after each line) from the tick state and the
// three life texts that the window shows.
std::string ClipboardReport(const TickState& state, const std::string& lifeD,
                            const std::string& lifeH, const std::string& lifeN, bool copyToBBS);

}  // namespace zumbrelo
