// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/WindowFrame.h"

#include <algorithm>
#include <limits>

namespace zumbrelo {
namespace {

// The file's bounds may lie anywhere in 32 bits; a sum beyond them stops at the limit.
std::int32_t Saturate(std::int64_t value) {
  // The clamp runs on the 64-bit value before the cast, so the narrowing never changes a number.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Widening the first margin makes the whole sum 64-bit, so two large margins cannot overflow.
std::int64_t FrameWidth(const FrameMargins& f) {
  return std::int64_t{f.Left} + f.Right;
}
std::int64_t FrameHeight(const FrameMargins& f) {
  return std::int64_t{f.Top} + f.Bottom;
}

}  // namespace

// The corner moves out by the left and top margins only, while the size grows by both sides: under
// kDesignFrame, 338 x 83 at 204,123 becomes 346 x 110 at 200,100.
WindowBounds OuterFromClient(const ClientArea& client, const FrameMargins& frame) {
  return WindowBounds{
      Saturate(std::int64_t{client.X} - frame.Left), Saturate(std::int64_t{client.Y} - frame.Top),
      Saturate(client.W + FrameWidth(frame)), Saturate(client.H + FrameHeight(frame))};
}

// Undoes OuterFromClient unless a value was saturated. Sizes are not held at zero: an outer width
// of 5 under 8 pixels of frame gives -3.
ClientArea ClientFromOuter(const WindowBounds& outer, const FrameMargins& frame,
                           bool sizeIsClient) {
  return ClientArea{Saturate(std::int64_t{outer.X} + frame.Left),
                    Saturate(std::int64_t{outer.Y} + frame.Top),
                    Saturate(outer.W - (sizeIsClient ? 0 : FrameWidth(frame))),
                    Saturate(outer.H - (sizeIsClient ? 0 : FrameHeight(frame)))};
}

// A frame taller than the outer minimum leaves no minimum: with 60 rows of frame, 40 - 60 gives 0
// and the maximum is 150 - 60 = 90.
SizeLimits ClientSizeLimits(const FrameMargins& frame) {
  const std::int64_t w = FrameWidth(frame), h = FrameHeight(frame);
  return SizeLimits{Saturate(std::max<std::int64_t>(0, kMinOuterWidth - w)),
                    Saturate(std::max<std::int64_t>(0, kMinOuterHeight - h)),
                    Saturate(std::max<std::int64_t>(1, kMaxOuterWidth - w)),
                    Saturate(std::max<std::int64_t>(1, kMaxOuterHeight - h))};
}

}  // namespace zumbrelo
