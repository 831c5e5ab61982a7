// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "base/WindowBounds.h"

namespace zumbrelo {

// The place that the auto-hide watches: the window's outer bounds plus the column right of it
// and the row below it (R = Left + Width and B = Top + Height are inside). Screen coordinates
// are signed: a monitor left of or above the primary one has negative ones.
struct WatchedRect {
  std::int64_t L = 0, T = 0, R = 0, B = 0;

  static WatchedRect From(const WindowBounds& b) {
    // Summed in 64 bits: the file's 32-bit values may add up beyond 32 bits.
    return WatchedRect{b.X, b.Y, std::int64_t{b.X} + b.W, std::int64_t{b.Y} + b.H};
  }

  bool Contains(std::int64_t x, std::int64_t y) const {
    return L <= x && x <= R && T <= y && y <= B;
  }
};

}  // namespace zumbrelo
