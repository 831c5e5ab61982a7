// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace zumbrelo {

// The main window's outer bounds (frame included), in screen pixels.
struct WindowBounds {
  std::int32_t X = 0, Y = 0, W = 0, H = 0;
  friend bool operator==(const WindowBounds&, const WindowBounds&) = default;
};

}  // namespace zumbrelo
