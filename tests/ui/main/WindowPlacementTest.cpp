// SPDX-License-Identifier: GPL-3.0-or-later
// Where the main window opens: its stored outer bounds within the size limits, and the rescue
// of a window whose title bar is out of reach.

#include <string>

#include <QMargins>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "tests/ui/Unit1Fixture.h"

namespace zumbrelo::mainwindowtest {
namespace {

class WindowPlacementTest : public MainWindowFixture {
 protected:
  int FrameTop() {
    Create();
    Show();
    return W().windowHandle()->frameMargins().top();
  }
};

TEST_F(WindowPlacementTest, StoredOuterBoundsPlaceTheWindowWithinTheSizeLimits) {
  // The limits are the design's client sizes (264 to 342 by 13 to 123), whatever the frame; the
  // default file's size opens with the designed client area, any other keeps its outer bounds.
  struct Case {
    const char *x, *y, *w, *h;
    QRect outer;  // outer bounds, frame included; empty: the client size below plus the frame
    QSize client;
  } const cases[] = {
      {"200", "100", "346", "110", QRect(), QSize(338, 83)},
      {"0", "0", "300", "60", QRect(0, 0, 300, 60), QSize()},
      {"10", "20", "100", "10", QRect(), QSize(264, 13)},    // below the limits
      {"10", "20", "900", "900", QRect(), QSize(342, 123)},  // above the limits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    TForm1& form = Create(IniText().Set("X", c.x).Set("Y", c.y).Set("W", c.w).Set("H", c.h));
    Show();
    const QMargins m = form.windowHandle()->frameMargins();
    const QRect expected = c.outer.isValid() ? c.outer
                                             : QRect(std::stoi(c.x), std::stoi(c.y),
                                                     c.client.width() + m.left() + m.right(),
                                                     c.client.height() + m.top() + m.bottom());
    if (c.client.isValid()) {
      EXPECT_EQ(form.size(), c.client);
    }
    // Qt's own view of the frame agrees with the bounds the window keeps.
    EXPECT_EQ(form.frameGeometry(), expected);
    const WindowBounds b = form.OuterBounds();
    EXPECT_EQ(QRect(b.X, b.Y, b.W, b.H), expected);
  }
}

// A restart keeps the outer bounds that the last run saved, exactly, also those that the
// designed client area gave at a first start: nothing creeps from run to run.
TEST_F(WindowPlacementTest, ARestartKeepsTheSavedOuterBounds) {
  TForm1& first = CreateOn(IniPath());
  Show();
  const WindowBounds saved = first.OuterBounds();
  first.close();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const std::string ini = ReadIni();
    EXPECT_NE(
        ini.find("\r\nW=" + std::to_string(saved.W) + "\r\nH=" + std::to_string(saved.H) + "\r\n"),
        std::string::npos)
        << ini;
    TForm1& again = CreateOn(IniPath());
    Show();
    EXPECT_EQ(again.OuterBounds(), saved);
    EXPECT_EQ(again.size(), QSize(338, 83));
    again.close();
  }
}

TEST_F(WindowPlacementTest, AWindowWhoseTitleBarIsOutOfReachOpensAtTheDesignedPlace) {
  // The offscreen screen is 800 x 800.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(screen, QRect(0, 0, 800, 800));
  // Its frame top is too thin for a title bar: the window's top 20 rows count.
  const int frame = FrameTop();
  ASSERT_LT(frame, 10);
  const QRect designed(200, 100, 300, 120);
  struct Case {
    int x, y;
    bool kept;
  } const cases[] = {
      {5000, 4000, false},
      {-2000, 100, false},
      // A row above the screen's top stays; a piece of 40 x 10 is enough, of 9 rows is not.
      {300, -1, true},
      {300, -10, true},
      {300, -11, false},
      {300, -30, false},
      {300, -100, false},
      {300, 790, true},
      {300, 791, false},
      // 40 columns at the screen's right and left edges are enough, 39 are not.
      {760, 780, true},
      {761, 100, false},
      {-260, 100, true},
      {-261, 100, false},
      {20, 0, true},
      {400, 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const IniText ini = IniText()
                            .Set("X", std::to_string(c.x))
                            .Set("Y", std::to_string(c.y))
                            .Set("W", "300")
                            .Set("H", "120");
    TForm1& form = Create(ini);
    // Decided once the window is mapped and its frame known: until then the stored bounds.
    EXPECT_EQ(form.OuterBounds(), (WindowBounds{c.x, c.y, 300, 120}));
    Show();
    const QRect at = form.frameGeometry();
    if (!c.kept) {
      EXPECT_EQ(at, designed);
    } else if (c.x >= 0 && c.y >= 0) {
      EXPECT_EQ(at, QRect(c.x, c.y, 300, 120));
    } else {
      // The offscreen platform pushes a frame with a negative coordinate in by the frame's
      // width; the window stays where it was stored, not at the designed place.
      EXPECT_LE((at.topLeft() - QPoint(c.x, c.y)).manhattanLength(), 2 * frame)
          << at.x() << ',' << at.y();
      EXPECT_EQ(at.size(), QSize(300, 120));
    }
    // The file keeps what it had until the next save.
    EXPECT_EQ(ReadIni(), ini.Bytes());
  }
}

}  // namespace
}  // namespace zumbrelo::mainwindowtest
