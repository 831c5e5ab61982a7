#pragma once

#include <cstddef>
#include <string>

#include "counter/Tick.h"

namespace zumbrelo {

// Puts spaces in front of s until it has `width` bytes; never shortens it.
void PadLeft(std::string& s, std::size_t width);

// The four-line clipboard report (CP932, CR LF after each line) from the tick state and the
// three life texts that the window shows.
std::string ClipboardReport(const TickState& state, const std::string& lifeD,
                            const std::string& lifeH, const std::string& lifeN, bool copyToBBS);

}  // namespace zumbrelo
