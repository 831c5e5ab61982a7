// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/AutoHide.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace zumbrelo {
namespace {

TEST(WatchedRect, OuterBoundsWithTheColumnAndRowBeyondInside) {
  struct Case {
    WindowBounds window;
    std::int64_t x, y;
    bool inside;
  } const cases[] = {
      {{200, 100, 346, 110}, 200, 100, true},   // top-left corner
      {{200, 100, 346, 110}, 546, 210, true},   // R and B, one beyond the right and bottom edges
      {{200, 100, 346, 110}, 547, 150, false},  // R + 1
      {{200, 100, 346, 110}, 300, 211, false},  // B + 1
      {{200, 100, 346, 110}, 199, 150, false},  // left of L
      {{200, 100, 346, 110}, 300, 99, false},   // above T
      // A monitor left of and above the primary one.
      {{-400, -300, 346, 110}, -400, -300, true},
      {{-400, -300, 346, 110}, -54, -190, true},   // R and B
      {{-400, -300, 346, 110}, -53, -250, false},  // R + 1
      {{-400, -300, 346, 110}, -401, -250, false},
      {{-400, -300, 346, 110}, -200, -189, false},  // B + 1
      {{-400, -300, 346, 110}, 0, 0, false},
      // Straddling the origin: negative and positive coordinates in one rectangle.
      {{-10, -10, 20, 20}, 0, 0, true},
      {{-10, -10, 20, 20}, 10, 10, true},
      {{-10, -10, 20, 20}, -11, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.window.X << ',' << c.window.Y << " at " << c.x << ',' << c.y);
    EXPECT_EQ(WatchedRect::From(c.window).Contains(c.x, c.y), c.inside);
  }
}

TEST(WatchedRect, EdgesNearTheIntegerLimitsDoNotWrap) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const WatchedRect r = WatchedRect::From({kMax - 10, kMax - 10, 100, 100});
  EXPECT_TRUE(r.Contains(kMax, kMax));
  EXPECT_FALSE(r.Contains(0, 0));
}

}  // namespace
}  // namespace zumbrelo
