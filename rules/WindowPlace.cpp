// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/WindowPlace.h"

#include <algorithm>
#include <cstdint>

namespace zumbrelo {

namespace {

constexpr std::int64_t kPieceWidth = 40, kPieceHeight = 10;
// Rows taken for the title bar where the frame has none that could hold such a piece.
constexpr std::int64_t kTitleRowsWithoutFrame = 20;
constexpr std::int32_t kDesignedLeft = 200, kDesignedTop = 100;

// The file's 32-bit values may add up beyond 32 bits.
struct Span {
  std::int64_t lo, hi;  // [lo, hi)
};

std::int64_t Overlap(Span a, Span b) {
  return std::max<std::int64_t>(0, std::min(a.hi, b.hi) - std::max(a.lo, b.lo));
}

}  // namespace

bool TitleBarReachable(const WindowBounds& window, int titleHeight,
                       const std::vector<WindowBounds>& areas) {
  const Span across{window.X, std::int64_t{window.X} + std::max(0, window.W)};
  const std::int64_t rows = titleHeight >= kPieceHeight ? titleHeight : kTitleRowsWithoutFrame;
  const Span down{window.Y, std::int64_t{window.Y} + rows};
  return std::any_of(areas.begin(), areas.end(), [&](const WindowBounds& a) {
    return Overlap(across, {a.X, std::int64_t{a.X} + a.W}) >= kPieceWidth &&
           Overlap(down, {a.Y, std::int64_t{a.Y} + a.H}) >= kPieceHeight;
  });
}

WindowBounds ReachableBounds(const WindowBounds& stored, int titleHeight,
                             const std::vector<WindowBounds>& areas) {
  if (TitleBarReachable(stored, titleHeight, areas)) return stored;
  return WindowBounds{kDesignedLeft, kDesignedTop, stored.W, stored.H};
}

WindowBounds CentredOver(const WindowBounds& owner, int width, int height,
                         const WindowBounds& area) {
  // Centres in 64 bits, halves rounded down as the window system does.
  const std::int64_t cx = std::int64_t{owner.X} + owner.W / 2;
  const std::int64_t cy = std::int64_t{owner.Y} + owner.H / 2;
  std::int64_t x = cx - width / 2;
  std::int64_t y = cy - height / 2;
  // Right and bottom edges first, so that the left and top edges win for a window too large.
  x = std::min(x, std::int64_t{area.X} + area.W - width);
  y = std::min(y, std::int64_t{area.Y} + area.H - height);
  x = std::max<std::int64_t>(x, area.X);
  y = std::max<std::int64_t>(y, area.Y);
  return WindowBounds{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), width, height};
}

}  // namespace zumbrelo
