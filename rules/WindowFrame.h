// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "base/WindowBounds.h"

namespace zumbrelo {

// The main window's outer size limits under the frame it was designed with (frame included).
inline constexpr std::int32_t kMinOuterWidth = 272, kMaxOuterWidth = 350;
inline constexpr std::int32_t kMinOuterHeight = 40, kMaxOuterHeight = 150;

// The designed client area, and the outer size of the default settings file around it.
inline constexpr std::int32_t kDesignedClientWidth = 338, kDesignedClientHeight = 83;
inline constexpr std::int32_t kDefaultOuterWidth = 346, kDefaultOuterHeight = 110;

// The frame that the window manager puts around the client area, in pixels per side.
struct FrameMargins {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The frame the window was designed with: the default file's outer size less the designed
// client area, a 4-pixel border and a 23-pixel top (title bar and border).
inline constexpr FrameMargins kDesignFrame{4, 23, 4, 4};
static_assert(kDesignFrame.Left + kDesignFrame.Right == kDefaultOuterWidth - kDesignedClientWidth);
static_assert(kDesignFrame.Top + kDesignFrame.Bottom ==
              kDefaultOuterHeight - kDesignedClientHeight);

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

// The client area's size limits that keep the outer window within the outer limits under
// `frame`; never below zero, and a maximum of at least 1.
struct SizeLimits {
  std::int32_t MinW = 0, MinH = 0, MaxW = 0, MaxH = 0;
  friend bool operator==(const SizeLimits&, const SizeLimits&) = default;
};
SizeLimits ClientSizeLimits(const FrameMargins& frame);
// The client sizes that the window allows under any frame: those the outer limits allowed under
// the design's frame (264 to 342 by 13 to 123), so the tallest window shows both progress bars
// whatever the title bar's height.
inline SizeLimits DesignedClientLimits() {
  return ClientSizeLimits(kDesignFrame);
}

// Whether stored outer bounds still have the default file's size: a window never resized,
// perhaps under a thinner frame than today's, which opens with the designed client area.
inline bool HasDefaultSize(const WindowBounds& stored) {
  return stored.W == kDefaultOuterWidth && stored.H == kDefaultOuterHeight;
}

}  // namespace zumbrelo
