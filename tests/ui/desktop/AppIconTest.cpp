// SPDX-License-Identifier: GPL-3.0-or-later
// The window icon.
#include <gtest/gtest.h>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "ui/desktop/AppIcon.h"

namespace zumbrelo {
namespace {

// Drawn from the SVG at the sizes a task bar asks for: transparent corners, the green tile, the
// red bar across the middle.
TEST(ApplicationIcon, RendersAtSmallAndLargeSizes) {
  const QIcon icon = ApplicationIcon();
  ASSERT_FALSE(icon.isNull());
  for (int size : {16, 32, 256}) {
    SCOPED_TRACE(size);
    const QImage image = icon.pixmap(size, size).toImage();
    ASSERT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    const QColor middle = image.pixelColor(size / 2, size / 2);
    EXPECT_GT(middle.red(), 180);
    EXPECT_LT(middle.green(), 110);
    // Left of the middle, below the cigarette: the tile's green.
    const QColor tile = image.pixelColor(size * 5 / 16, size * 11 / 16);
    EXPECT_GT(tile.green(), tile.red() + 40);
    EXPECT_EQ(tile.alpha(), 255);
  }
}

}  // namespace
}  // namespace zumbrelo
