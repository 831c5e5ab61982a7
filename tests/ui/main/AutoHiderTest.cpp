// SPDX-License-Identifier: GPL-3.0-or-later
// Auto-hide (ui/AutoHider): which controls start it, the watched rectangle and the way back.

#include <chrono>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>

#include "tests/ui/Unit1Fixture.h"

namespace zumbrelo::mainwindowtest {
namespace {

class MainWindowAutoHide : public MainWindowFixture {
 protected:
  TForm1& CreateShown(const char* hide = "1", const char* x = "200", const char* y = "100") {
    TForm1& form =
        Create(IniText().Set("HideWindow", hide).Set("X", x).Set("Y", y).Set("H", "150"));
    form.SetCursorSource([this] { return cursor_; });
    Show();
    const WindowBounds b = form.OuterBounds();
    inside_ = QPoint(b.X + 5, b.Y + 5);
    outside_ = QPoint(b.X + b.W + 50, b.Y);
    cursor_ = inside_;
    return form;
  }

  // Moves the mouse to a point of a control, delivered through the window as the platform does.
  void MoveOver(QWidget* widget, QPoint at, Qt::MouseButtons held = Qt::NoButton) {
    QWindow* window = W().windowHandle();
    // Qt drops a move to where the mouse already is: alternate between two neighbouring points.
    jiggle_ = 1 - jiggle_;
    const QPoint inWindow = widget->mapTo(&W(), at + QPoint(jiggle_, 0));
    if (held == Qt::NoButton) {
      QTest::mouseMove(window, inWindow);
    } else {
      QTest::mousePress(window, Qt::LeftButton, {}, inWindow);
      QTest::mouseMove(window, inWindow + QPoint(1, 0));
      QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow + QPoint(1, 0));
    }
  }

  void ComeBack() {
    cursor_ = outside_;
    EXPECT_TRUE(QTest::qWaitFor([&] { return W().isVisible() && !W().AutoHideActive(); }, 3000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&W()));
    cursor_ = inside_;
  }

  QPoint cursor_, inside_, outside_;
  int jiggle_ = 0;
};

struct Route {
  const char* name;
  QPoint at;  // a point of the control that no other control covers
  bool routed;
};

const Route kRoutes[] = {
    {"Form1", {240, 40}, true},     {"Panel1", {80, 10}, false},
    {"LblByeTimes", {5, 5}, true},  {"Label1", {5, 5}, true},
    {"Label2", {5, 5}, true},       {"Label3", {5, 5}, true},
    {"Label4", {5, 5}, true},       {"Label5", {5, 5}, true},
    {"Label6", {5, 5}, false},      {"EdtPastY", {5, 5}, true},
    {"EdtPastM", {5, 5}, true},     {"EdtPastD", {5, 5}, true},
    {"EdtPastH", {5, 5}, true},     {"EdtPastN", {5, 5}, true},
    {"EdtPastS", {5, 5}, false},    {"Panel2", {100, 15}, true},
    {"LblFreeCigs", {5, 5}, true},  {"Label7", {5, 5}, false},
    {"LblFreeYens", {5, 5}, true},  {"Label8", {5, 5}, false},
    {"EdtFreeCigs", {5, 5}, false}, {"EdtFreeYens", {5, 5}, false},
    {"Panel3", {80, 2}, false},     {"LblLongerLife", {5, 5}, true},
    {"Label9", {5, 5}, true},       {"Label10", {5, 5}, true},
    {"Label11", {5, 5}, true},      {"Label12", {5, 5}, true},
    {"EdtLifeD", {5, 5}, true},     {"EdtLifeH", {5, 5}, true},
    {"EdtLifeN", {5, 5}, true},     {"EdtLifeS", {5, 5}, true},
    {"EdtLifeL", {5, 5}, true},     {"Panel4", {56, 20}, false},
    {"BtnGoConf", {10, 5}, false},  {"BtnClip", {10, 5}, false},
    {"Progress1D", {100, 4}, true}, {"Progress3Ds", {100, 5}, true},
};

TEST_F(MainWindowAutoHide, ExactlyTheRoutedControlsStartIt) {
  TForm1& form = CreateShown();
  for (const Route& r : kRoutes) {
    SCOPED_TRACE(r.name);
    QWidget* widget = r.name == std::string("Form1") ? static_cast<QWidget*>(&form)
                                                     : form.findChild<QWidget*>(r.name);
    ASSERT_NE(widget, nullptr);
    const QWidget* hit = form.childAt(widget->mapTo(&form, r.at));
    ASSERT_EQ(hit ? hit : &form, widget) << "the point lies on another control";
    MoveOver(widget, r.at);
    EXPECT_EQ(form.AutoHideActive(), r.routed);
    EXPECT_EQ(form.isVisible(), !r.routed);
    if (r.routed) ComeBack();
  }
}

TEST_F(MainWindowAutoHide, ADragOverAControlThatIsNotRoutedDoesNotReachItsRoutedParent) {
  TForm1& form = CreateShown();
  for (QWidget* widget :
       {static_cast<QWidget*>(form.Label7), static_cast<QWidget*>(form.Label8),
        static_cast<QWidget*>(form.Label6), static_cast<QWidget*>(form.EdtFreeCigs)}) {
    SCOPED_TRACE(widget->objectName().toStdString());
    MoveOver(widget, {5, 5}, Qt::LeftButton);
    EXPECT_FALSE(form.AutoHideActive());
    EXPECT_TRUE(form.isVisible());
  }
}

TEST_F(MainWindowAutoHide, OffMeansNothingHappens) {
  TForm1& form = CreateShown("0");
  MoveOver(form.LblFreeCigs, {5, 5});
  MoveOver(&form, {240, 40});
  EXPECT_FALSE(form.AutoHideActive());
  EXPECT_TRUE(form.isVisible());
  // Read at each move: turning it on takes effect at the next one.
  Settings.HideWindow = true;
  MoveOver(form.LblFreeCigs, {5, 5});
  EXPECT_TRUE(form.AutoHideActive());
  ComeBack();
}

TEST_F(MainWindowAutoHide, TheWindowStaysAwayWhileTheCursorIsWithinItsPlaceEdgesPlusOne) {
  struct Case {
    const char *x, *y;
    int dx, dy;  // cursor relative to the outer bounds: from the left/top, or from R/B when
    bool fromRight, fromBottom;
    bool inside;
  } const cases[] = {
      {"200", "100", 0, 0, false, false, true},      // top-left corner
      {"200", "100", 0, 0, true, true, true},        // column R and row B, one beyond the edges
      {"200", "100", 1, 0, true, false, false},      // R + 1
      {"200", "100", 0, 1, false, true, false},      // B + 1
      {"200", "100", -1, 5, false, false, false},    // left of L
      {"200", "100", 5, -1, false, false, false},    // above T
      {"-300", "-120", 10, 10, false, false, true},  // a monitor left of and above the primary
      {"-300", "-120", 1, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " " + std::to_string(c.dx) + "," + std::to_string(c.dy) +
                 (c.fromRight ? " R" : "") + (c.fromBottom ? " B" : ""));
    TForm1& form = CreateShown("1", c.x, c.y);
    const WindowBounds b = form.OuterBounds();
    cursor_ =
        QPoint((c.fromRight ? b.X + b.W : b.X) + c.dx, (c.fromBottom ? b.Y + b.H : b.Y) + c.dy);
    const int before = form.CursorSamples();
    MoveOver(form.LblByeTimes, {5, 5});
    EXPECT_EQ(form.CursorSamples(), before + 1) << "sampled at once";
    EXPECT_EQ(form.AutoHideActive(), c.inside);
    EXPECT_EQ(form.isVisible(), !c.inside);
    if (!c.inside) continue;
    // Sampled every 100 ms while the cursor stays.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.CursorSamples() >= before + 3; }, 3000));
    EXPECT_FALSE(form.isVisible());
    // The rectangle was taken once: it does not follow the hidden window.
    form.move(form.pos() + QPoint(400, 300));
    ComeBack();
    EXPECT_TRUE(form.isVisible());
  }
}

// Records, at each Show event of the window, whether it is shown without activation.
class ShowWatcher : public QObject {
 public:
  std::vector<bool> withoutActivating;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      withoutActivating.push_back(
          static_cast<QWidget*>(watched)->testAttribute(Qt::WA_ShowWithoutActivating));
    return false;
  }
};

TEST_F(MainWindowAutoHide, WhileAwayTheCursorIsSampledTenTimesASecond) {
  TForm1& form = CreateShown();
  // The cursor source is asked once a sample: it notes when.
  std::vector<std::chrono::steady_clock::time_point> asked;
  form.SetCursorSource([&] {
    asked.push_back(std::chrono::steady_clock::now());
    return cursor_;
  });
  MoveOver(form.LblByeTimes, {5, 5});
  ASSERT_TRUE(form.AutoHideActive());
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() >= 7; }, 5000))
      << asked.size() << " samples in five seconds";
  // Six periods of 100 ms: a timer never fires early, and a slower period (one a second, say)
  // would need four times the time even on a loaded machine.
  const auto six = std::chrono::duration_cast<std::chrono::milliseconds>(asked[6] - asked[0]);
  EXPECT_GE(six.count(), 6 * 95);
  EXPECT_LT(six.count(), 6 * 400);
  ComeBack();
}

TEST_F(MainWindowAutoHide, TheWindowComesBackWithoutTakingTheFocusAwayFirst) {
  TForm1& form = CreateShown();
  QWidget other;
  other.setGeometry(700, 500, 100, 50);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ShowWatcher watcher;
  form.installEventFilter(&watcher);
  MoveOver(form.Label1, {5, 5});
  ASSERT_TRUE(form.AutoHideActive());
  ComeBack();
  form.removeEventFilter(&watcher);
  // Shown without activation, then brought to the foreground.
  EXPECT_EQ(watcher.withoutActivating, std::vector<bool>{true});
  EXPECT_FALSE(form.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
  // Back at its place, ticking on.
  EXPECT_EQ(form.pos(), QPoint(200, 100));
  EXPECT_TRUE(form.Timer1->isActive());
}

}  // namespace
}  // namespace zumbrelo::mainwindowtest
