// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "base/WindowBounds.h"

namespace zumbrelo {

// The main window's outer size limits (frame included).
inline constexpr std::int32_t kMinOuterWidth = 272, kMaxOuterWidth = 350;
inline constexpr std::int32_t kMinOuterHeight = 40, kMaxOuterHeight = 150;

// The frame that the window manager puts around the client area, in pixels per side.
struct FrameMargins {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The client area (inside the frame), in screen pixels.
struct ClientArea {
  std::int32_t X = 0, Y = 0, W = 0, H = 0;
  friend bool operator==(const ClientArea&, const ClientArea&) = default;
};

// Outer bounds around a client area. Sums beyond 32 bits stop at the 32-bit limits.
WindowBounds OuterFromClient(const ClientArea& client, const FrameMargins& frame);

// The client area inside outer bounds; with sizeIsClient, W and H are the client's already and
// only the position moves inside the frame.
ClientArea ClientFromOuter(const WindowBounds& outer, const FrameMargins& frame,
                           bool sizeIsClient = false);

// The client area's size limits that keep the outer window within the outer limits; never below
// zero, and a maximum of at least 1.
struct SizeLimits {
  std::int32_t MinW = 0, MinH = 0, MaxW = 0, MaxH = 0;
  friend bool operator==(const SizeLimits&, const SizeLimits&) = default;
};
SizeLimits ClientSizeLimits(const FrameMargins& frame);

}  // namespace zumbrelo
