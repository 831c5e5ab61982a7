// SPDX-License-Identifier: GPL-3.0-or-later
// The window-manager glue off X11: the offscreen platform gets the glue that does nothing.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "ui/platform/WindowGlue.h"

namespace zumbrelo {
namespace {

TEST(WindowGlue, OffX11EveryRequestIsANoOpAndActivationStaysQts) {
  ASSERT_FALSE(IsX11());
  QWidget window;
  window.setAttribute(Qt::WA_X11NetWmWindowTypeUtility, true);
  window.show();
  WindowGlue& glue = Glue();
  EXPECT_EQ(&glue, &Glue());
  EXPECT_EQ(glue.RequestFrameExtents(&window), std::nullopt);
  EXPECT_FALSE(glue.ClipboardManagerPresent());
  glue.RefreshWindowType(&window);
  glue.SetSkipTaskbar(&window, true);
  glue.SetTextProperty(&window, "_ZUMBRELO_MESSAGE", QStringLiteral("x"));
  EXPECT_TRUE(window.testAttribute(Qt::WA_X11NetWmWindowTypeUtility));
  glue.Activate(&window);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  // A launch's activation is Qt's too, and its end does nothing.
  QWidget other;
  other.show();
  glue.EndStartup("launch_TIME5");
  glue.ActivateForLaunch(&other, "launch_TIME5", 5u);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
}

}  // namespace
}  // namespace zumbrelo
