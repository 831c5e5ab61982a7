// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/WindowFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace zumbrelo {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(WindowFrame, OuterBoundsAndClientAreaAreEachOthersInverse) {
  const struct Case {
    ClientArea client;
    FrameMargins frame;
    WindowBounds outer;
  } cases[] = {
      {{200, 100, 338, 83}, {}, {200, 100, 338, 83}},
      {{205, 128, 338, 83}, {5, 28, 5, 5}, {200, 100, 348, 116}},
      {{-395, -272, 262, 30}, {5, 28, 5, 5}, {-400, -300, 272, 63}},
      {{1, 2, 3, 4}, {1, 2, 30, 40}, {0, 0, 34, 46}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.outer.X << ',' << c.outer.Y);
    EXPECT_EQ(OuterFromClient(c.client, c.frame), c.outer);
    EXPECT_EQ(ClientFromOuter(c.outer, c.frame), c.client);
  }
}

TEST(WindowFrame, ClientSizedBoundsOnlyMoveInsideTheFrame) {
  EXPECT_EQ(ClientFromOuter({200, 100, 338, 83}, {5, 28, 5, 5}, true),
            (ClientArea{205, 128, 338, 83}));
}

TEST(WindowFrame, SumsBeyondThirtyTwoBitsStopAtTheLimits) {
  const FrameMargins frame{5, 28, 5, 5};
  EXPECT_EQ(ClientFromOuter({kMax, kMax, kMin, kMin}, frame), (ClientArea{kMax, kMax, kMin, kMin}));
  EXPECT_EQ(OuterFromClient({kMin, kMin, kMax, kMax}, frame),
            (WindowBounds{kMin, kMin, kMax, kMax}));
}

TEST(WindowFrame, ClientLimitsKeepTheOuterWindowWithinItsLimits) {
  const struct Case {
    FrameMargins frame;
    SizeLimits limits;
  } cases[] = {
      {{}, {272, 40, 350, 150}},
      {{5, 28, 5, 5}, {262, 7, 340, 117}},
      // A frame larger than the limits: no minimum below zero, a maximum of at least 1.
      {{200, 100, 200, 100}, {0, 0, 1, 1}},
      {{kMax, kMax, kMax, kMax}, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame.Left);
    EXPECT_EQ(ClientSizeLimits(c.frame), c.limits);
  }
}

// Under every frame the window allows the client sizes of the design: the tallest one shows the
// lower progress bar (rows 101 to 111) whole, the default file's size the designed client area.
TEST(WindowFrame, DesignedLimitsHoldTheProgressBarsUnderEveryFrame) {
  EXPECT_EQ(DesignedClientLimits(), (SizeLimits{264, 13, 342, 123}));
  EXPECT_GE(DesignedClientLimits().MaxH, 101 + 11);
  EXPECT_EQ(OuterFromClient({200, 100, kDesignedClientWidth, kDesignedClientHeight}, kDesignFrame),
            (WindowBounds{196, 77, 346, 110}));
  EXPECT_TRUE(HasDefaultSize({5, 6, 346, 110}));
  EXPECT_FALSE(HasDefaultSize({200, 100, 346, 120}));
  EXPECT_FALSE(HasDefaultSize({200, 100, 348, 110}));
}

}  // namespace
}  // namespace zumbrelo
