// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/WindowPlace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

namespace zumbrelo {

// Readable failures; in the type's own namespace so that the test framework finds it.
static std::ostream& operator<<(std::ostream& out, const WindowBounds& b) {
  return out << b.X << ',' << b.Y << ' ' << b.W << 'x' << b.H;
}

namespace {

// One 1024 x 768 screen with a 30 pixel panel at the bottom.
const std::vector<WindowBounds> kOneScreen = {{0, 0, 1024, 738}};
// A second screen left of and above the primary one.
const std::vector<WindowBounds> kTwoScreens = {{0, 0, 1024, 738}, {-1280, -1024, 1280, 1024}};

TEST(TitleBarReachable, NeedsAFortyByTenPieceOfTheTitleBarOnOneArea) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    WindowBounds window;
    int titleHeight;  // the frame's top; 0 where the window manager gives none
    const std::vector<WindowBounds>* areas;
    bool reachable;
  } const cases[] = {
      {{200, 100, 346, 110}, 22, &kOneScreen, true},
      // Wholly below or right of the screen: the unplugged monitor.
      {{5000, 4000, 346, 110}, 22, &kOneScreen, false},
      {{991, 777, 346, 110}, 22, &kOneScreen, false},
      // 40 pixels of the title bar at the right edge are enough, 39 are not.
      {{984, 100, 346, 110}, 22, &kOneScreen, true},
      {{985, 100, 346, 110}, 22, &kOneScreen, false},
      // The same at the left edge.
      {{-306, 100, 346, 110}, 22, &kOneScreen, true},
      {{-307, 100, 346, 110}, 22, &kOneScreen, false},
      // 10 rows of a 22-row title bar above the bottom panel are enough, 9 are not; the body
      // does not count.
      {{200, 728, 346, 110}, 22, &kOneScreen, true},
      {{200, 729, 346, 110}, 22, &kOneScreen, false},
      // A title bar reaching above the screen's top: a row off keeps 19 of 20 rows on it.
      {{200, -1, 346, 110}, 0, &kOneScreen, true},
      {{200, -1, 346, 110}, 20, &kOneScreen, true},
      {{200, -10, 346, 110}, 0, &kOneScreen, true},
      {{200, -11, 346, 110}, 0, &kOneScreen, false},
      {{200, -30, 346, 110}, 20, &kOneScreen, false},
      {{200, -30, 346, 110}, 0, &kOneScreen, false},
      // A tall title bar (mutter's 37 rows) keeps more of itself on the screen.
      {{200, -27, 346, 110}, 37, &kOneScreen, true},
      {{200, -28, 346, 110}, 37, &kOneScreen, false},
      // A frame top too thin to hold the piece counts as none: the window's top 20 rows.
      {{200, -1, 346, 110}, 4, &kOneScreen, true},
      {{200, 728, 346, 110}, 4, &kOneScreen, true},
      {{200, 729, 346, 110}, 4, &kOneScreen, false},
      // Negative coordinates on a monitor left of and above the primary one.
      {{-900, -700, 346, 110}, 22, &kTwoScreens, true},
      {{-900, -700, 346, 110}, 22, &kOneScreen, false},
      // Straddling two screens: 30 pixels on each is no piece of 40 on one.
      {{-30, -10, 60, 110}, 22, &kTwoScreens, false},
      // The file's extremes do not wrap around.
      {{kMax, kMax, kMax, kMax}, 22, &kOneScreen, false},
      {{kMin, kMin, kMax, kMax}, 22, &kOneScreen, false},
      {{kMin, 100, kMax, 110}, 22, &kOneScreen, false},
      {{200, kMax, 346, 110}, kMax, &kOneScreen, false},
      // No screen at all.
      {{200, 100, 346, 110}, 22, nullptr, false},
  };
  const std::vector<WindowBounds> none;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window << " title " << c.titleHeight);
    EXPECT_EQ(TitleBarReachable(c.window, c.titleHeight, c.areas ? *c.areas : none), c.reachable);
  }
}

TEST(ReachableBounds, AnUnreachableWindowGoesToTheDesignedPlaceKeepingItsSize) {
  EXPECT_EQ(ReachableBounds({5000, 4000, 300, 120}, 22, kOneScreen),
            (WindowBounds{200, 100, 300, 120}));
  EXPECT_EQ(ReachableBounds({-2000, 100, 272, 40}, 22, kOneScreen),
            (WindowBounds{200, 100, 272, 40}));
  EXPECT_EQ(ReachableBounds({700, 500, 346, 110}, 22, kOneScreen),
            (WindowBounds{700, 500, 346, 110}));
  EXPECT_EQ(ReachableBounds({-900, -700, 346, 110}, 22, kTwoScreens),
            (WindowBounds{-900, -700, 346, 110}));
  // A row above the screen stays; 30 rows above with a 20-row title bar are rescued.
  EXPECT_EQ(ReachableBounds({300, -1, 346, 110}, 20, kOneScreen),
            (WindowBounds{300, -1, 346, 110}));
  EXPECT_EQ(ReachableBounds({300, -30, 346, 110}, 20, kOneScreen),
            (WindowBounds{200, 100, 346, 110}));
}

TEST(CentredOver, CentresOnBothAxesThenKeepsTheWindowInTheArea) {
  const WindowBounds screen{0, 0, 1024, 738};
  struct Case {
    WindowBounds owner;
    int w, h;
    WindowBounds area;
    WindowBounds expected;
  } const cases[] = {
      // Owner 346 x 110 at 300,300: centre 473,355; dialog 489 x 548 from 229,81.
      {{300, 300, 346, 110}, 489, 548, screen, {229, 81, 489, 548}},
      // Odd sizes: halves rounded down on both sides.
      {{301, 301, 347, 111}, 491, 549, screen, {229, 82, 491, 549}},
      // Owner at the top-left corner: the dialog is pushed right and down into the area.
      {{0, 0, 346, 110}, 489, 548, screen, {0, 0, 489, 548}},
      // Owner at the bottom-right corner: pushed left and up.
      {{678, 628, 346, 110}, 489, 548, screen, {535, 190, 489, 548}},
      // A dialog taller than the area keeps its top edge on it.
      {{300, 300, 346, 110}, 489, 900, screen, {229, 0, 489, 900}},
      // An area with an offset (a monitor on the left).
      {{-1000, -500, 346, 110}, 489, 548, {-1280, -1024, 1280, 1024}, {-1071, -719, 489, 548}},
      {{-1280, -1024, 346, 110}, 489, 548, {-1280, -1024, 1280, 1024}, {-1280, -1024, 489, 548}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "owner " << c.owner << " dialog " << c.w << 'x' << c.h);
    EXPECT_EQ(CentredOver(c.owner, c.w, c.h, c.area), c.expected);
  }
}

}  // namespace
}  // namespace zumbrelo
