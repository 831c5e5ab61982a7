// SPDX-License-Identifier: GPL-3.0-or-later
// The sliding cover over the start time: Alt+T, clicks, releases over the dialog, interruptions.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "tests/ui/Unit2Fixture.h"

namespace zumbrelo::dialogtest {
namespace {

using CoverTest = DialogFixture;

// A point of the dialog that no control, label or group covers.
const QPoint kBare(300, 150);

// The eight covered controls as tab stops or not, and where the focus is.
void ExpectClosed(const QList<QWidget*>& covered, bool tabStops) {
  // Used after openings as well as closings: tabStops says which outcome is expected, and callers
  // check the height of the cover themselves. The state must be Idle in both cases, meaning no
  // slide is still running.
  for (QWidget* w : covered) EXPECT_EQ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus, tabStops);
  EXPECT_EQ(CoverState, TCoverState::Idle);
}

TEST_F(CoverTest, ClickOpensTheCoverAndPutsTheFieldsIntoTheTabOrder) {
  TForm2* d = Open();
  EXPECT_EQ(CoverState, TCoverState::Idle);
  // Only the left button opens it.
  QTest::mouseClick(Named<TCoverPanel>(d, "PnlCover"), Qt::RightButton, {}, QPoint(235, 45));
  QTest::mouseClick(Named<TCoverPanel>(d, "PnlCover"), Qt::MiddleButton, {}, QPoint(235, 45));
  // 90 is the height of the closed cover and 0 that of the open one; the tests below read the
  // position of the cover from this number.
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 90);
  // The click returns only when the slide has ended, so the final height can be checked on the
  // very next line.
  QTest::mouseClick(Named<TCoverPanel>(d, "PnlCover"), Qt::LeftButton, {}, QPoint(235, 45));
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 0);
  // The top edge stays in place while the cover shrinks upwards.
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->y(), 8);
  ExpectClosed(Covered(), true);
  EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdY"));
  // childAt() gives the topmost visible child at a point, so getting the field itself shows that
  // nothing lies over it any more.
  EXPECT_EQ(d->childAt(Named<QLineEdit>(d, "EdY")->geometry().center()),
            Named<QLineEdit>(d, "EdY"));
  // Tab now walks the freed fields.
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdM"));
}

TEST_F(CoverTest, AltTActsOnlyWithExactlyAlt) {
  const struct Case {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool acts;
  } cases[] = {
      {"Alt", Qt::AltModifier, true},
      {"Alt+Shift", Qt::AltModifier | Qt::ShiftModifier, false},
      {"Alt+Ctrl", Qt::AltModifier | Qt::ControlModifier, false},
      {"Alt+Ctrl+Shift", Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier, false},
      {"none", Qt::NoModifier, false},
      {"Shift", Qt::ShiftModifier, false},
      {"Ctrl", Qt::ControlModifier, false},
  };
  TForm2* d = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set up anew for each case, because a T without Alt is ordinary typing and may change the
    // text. With the cursor at the end, a T that slipped through would show up behind the "x".
    Named<QLineEdit>(d, "EdCaptTitle")->setFocus();
    Named<QLineEdit>(d, "EdCaptTitle")->setText(QStringLiteral("x"));
    Named<QLineEdit>(d, "EdCaptTitle")->end(false);
    Key(Qt::Key_T, c.modifiers);
    if (!c.acts) {
      EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 90);
      continue;
    }
    EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 0);
    ExpectClosed(Covered(), true);
    EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdY"));
    // The key typed nothing on its way.
    EXPECT_EQ(Named<QLineEdit>(d, "EdCaptTitle")->text(), QStringLiteral("x"));
    // Alt+T again, from inside a freed field, closes it.
    Key(Qt::Key_T, c.modifiers);
    EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 90);
    ExpectClosed(Covered(), false);
    // EdY is no longer a tab stop once the cover is closed, so the focus moves to the first
    // control that still is one.
    EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdCaptTitle"));
    EXPECT_EQ(Named<QLineEdit>(d, "EdY")->text(),
              QStringLiteral("2001"));  // the default file's Start, 36892
  }
}

// The shortcut acts when T is released and looks at the modifiers of that moment. With Alt let go
// first, the release of T carries no modifier and is ignored.
TEST_F(CoverTest, TReleasedAfterAltDoesNothing) {
  TForm2* d = Open();
  // Kept in a variable so that all four events go to the same widget.
  QWidget* target = QApplication::focusWidget();
  QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyPress(target, Qt::Key_T, Qt::AltModifier);
  QTest::keyRelease(target, Qt::Key_Alt, Qt::NoModifier);
  QTest::keyRelease(target, Qt::Key_T, Qt::NoModifier);
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 90);
  // A repeated release while T is held down is no release either.
  QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_T, Qt::AltModifier, QStringLiteral("t"), true);
  // This event does carry Alt, so the auto-repeat flag, the last argument above, is the one thing
  // that keeps it from acting.
  QApplication::sendEvent(target, &repeat);
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 90);
}

TEST_F(CoverTest, ReleasesOnControlsLabelsAndGroupsLeaveTheCoverOpen) {
  TForm2* d = Open();
  OpenCover();
  // Labels and disabled controls are included because Qt passes mouse events they do not handle on
  // to the parent, where the dialog could mistake them for releases over its own surface.
  const struct Target {
    const char* name;
    QWidget* widget;
    QPoint pos;  // in the widget; null: its centre
  } targets[] = {
      {"Label1", Named<QLabel>(d, "Label1"), {}},
      {"Label9", Named<QLabel>(d, "Label9"), {}},
      {"Label11", Named<QLabel>(d, "Label11"), {}},
      {"EdY", Named<QLineEdit>(d, "EdY"), {}},
      {"EdCaptTitle", Named<QLineEdit>(d, "EdCaptTitle"), {}},
      {"Panel1 line", Named<QFrame>(d, "Panel1"), {200, 1}},
      {"GroupHide frame", Named<TGroupBox>(d, "GroupHide"), {190, 45}},
      {"LbShowAgain (disabled)", Named<QLabel>(d, "LbShowAgain"), {}},
      {"EdShowAgain (disabled)", Named<QLineEdit>(d, "EdShowAgain"), {}},
      {"ChkBoxOnTop", Named<QCheckBox>(d, "ChkBoxOnTop"), {}},
      {"RadioGroupDefButton frame", Named<TRadioGroup>(d, "RadioGroupDefButton"), {128, 5}},
      {"radio item", Named<TRadioGroup>(d, "RadioGroupClipBtnCapt")->Item(1), {}},
      {"BtSetMaratDef", Named<QPushButton>(d, "BtSetMaratDef"), {}},
  };
  // The cover is opened once for all rows and buttons, so after a click that closes it the later
  // checks fail too; the first failure is the one that counts.
  for (const Target& t : targets) {
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
      SCOPED_TRACE(std::string(t.name) + " button " + std::to_string(int(button)));
      // A null point means the centre. QPoint(0, 0) is null as well, so a row cannot ask for the
      // top left corner.
      const QPoint pos = t.pos.isNull() ? t.widget->rect().center() : t.pos;
      QTest::mouseClick(t.widget, button, {}, pos);
      EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 0);
      EXPECT_EQ(CoverState, TCoverState::Idle);
    }
  }
}

TEST_F(CoverTest, ReleaseOfAnyButtonOverBareSurfaceClosesTheCover) {
  TForm2* d = Open();
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    SCOPED_TRACE(int(button));
    OpenCover();
    // Puts the focus on a field that is about to be covered, which forces the closing to move it.
    Named<QLineEdit>(d, "EdM")->setFocus();
    QTest::mouseClick(d, button, {}, kBare);
    EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 90);
    ExpectClosed(Covered(), false);
    // The focus left the covered field for the first tab stop.
    EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdCaptTitle"));
  }
  // A focused control that stays a tab stop keeps the focus.
  OpenCover();
  Named<QCheckBox>(d, "ChkBoxOnTop")->setFocus();
  // A second bare point, near the lower right; the place of the release does not matter as long as
  // no control lies there.
  QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(470, 470));
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 90);
  EXPECT_EQ(QApplication::focusWidget(), Named<QCheckBox>(d, "ChkBoxOnTop"));
}

// Where the button went down decides. Qt sends the release to the widget that took the press, so
// the dialog gets it even with the pointer over a control, which is why it is sent to d here. The
// press alone must not move the cover.
TEST_F(CoverTest, LeftPressOnBareSurfaceClosesOnReleaseOverAControl) {
  TForm2* d = Open();
  OpenCover();
  QTest::mousePress(d, Qt::LeftButton, {}, kBare);
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 0);
  QTest::mouseRelease(d, Qt::LeftButton, {},
                      Named<QLineEdit>(d, "EdCaptTitle")->geometry().center());
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 90);
}

// A release on bare surface closes but does not toggle, so a closed cover stays closed.
TEST_F(CoverTest, ReleaseOverBareSurfaceWhileClosedDoesNothing) {
  TForm2* d = Open();
  Named<QCheckBox>(d, "ChkBoxSmallTitle")->setFocus();
  QTest::mouseClick(d, Qt::LeftButton, {}, kBare);
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 90);
  EXPECT_EQ(CoverState, TCoverState::Idle);
  EXPECT_EQ(QApplication::focusWidget(), Named<QCheckBox>(d, "ChkBoxSmallTitle"));
}

// --- Interruptions ---------------------------------------------------------------------------

TEST_F(CoverTest, OpeningInterruptedByClosingEndsClosedWithTabStopsAndFocusInYear) {
  RealPace();  // the one test that acts on the clock while the cover slides at its own pace
  TForm2* d = Open();
  // Starts at -1 so that the range checks below also fail when the timer never fires during the
  // slide.
  int heightWhenInterrupted = -1;
  // Armed before the click, because the click does not return until the slide is over; the timer
  // fires inside it.
  QTimer::singleShot(150, d, [&] {
    heightWhenInterrupted = Named<TCoverPanel>(d, "PnlCover")->height();
    EXPECT_EQ(CoverState, TCoverState::Opening);
    QTest::mouseClick(d, Qt::LeftButton, {}, kBare);
  });
  QTest::mouseClick(Named<TCoverPanel>(d, "PnlCover"), Qt::LeftButton, {}, QPoint(235, 45));
  EXPECT_GT(heightWhenInterrupted, 0);
  EXPECT_LT(heightWhenInterrupted, 90);
  // The interrupting closing decides the height, while the tab stops and the focus come out as the
  // opening leaves them, since the outer call is the last to finish. The cover is therefore closed
  // over fields that are still tab stops.
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 90);
  ExpectClosed(Covered(), true);
  EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdY"));
}

TEST_F(CoverTest, ClosingInterruptedByOpeningEndsOpenWithoutTabStopsAndFocusInTitle) {
  TForm2* d = Open();
  OpenCover();
  int heightWhenInterrupted = -1;
  // Counts steps of the slide instead of milliseconds, so the interruption does not depend on the
  // speed of the machine.
  AfterSteps(d, 8, [&] {
    heightWhenInterrupted = Named<TCoverPanel>(d, "PnlCover")->height();
    EXPECT_EQ(CoverState, TCoverState::Closing);
    // Aims at the middle of the cover as it is now; at a fixed y of 45 the click could miss a
    // cover that has not yet grown that far.
    QTest::mouseClick(Named<TCoverPanel>(d, "PnlCover"), Qt::LeftButton, {},
                      QPoint(235, Named<TCoverPanel>(d, "PnlCover")->height() / 2));
  });
  QTest::mouseClick(d, Qt::RightButton, {}, kBare);
  EXPECT_GT(heightWhenInterrupted, 0);
  EXPECT_LT(heightWhenInterrupted, 90);
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 0);
  // The reverse of the test above: the height follows the interrupting opening, the tab stops and
  // the focus follow the outer closing.
  ExpectClosed(Covered(), false);
  EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdCaptTitle"));
}

TEST_F(CoverTest, SecondRequestInTheSameDirectionOrAltTWhileMovingIsIgnored) {
  TForm2* d = Open();
  int clicks = 0;
  AfterSteps(d, 5, [&] {
    ++clicks;
    // Close to the top edge, because the cover is shrinking from below and a lower point might
    // already be free.
    QTest::mouseClick(Named<TCoverPanel>(d, "PnlCover"), Qt::LeftButton, {},
                      QPoint(235, 5));  // opening again
    Key(Qt::Key_T, Qt::AltModifier);    // moving
    // Still Opening after both requests: neither has turned the slide round or ended it.
    EXPECT_EQ(CoverState, TCoverState::Opening);
  });
  // Calls the handler directly; it returns after the slide, with the callback above having run
  // inside it.
  d->PnlCoverClick();
  // The checks in the callback count only if it ran, and this shows that it did so exactly once.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 0);
  ExpectClosed(Covered(), true);
  EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdY"));

  // Goes on from the open cover left by the first half, so the same two requests now meet a
  // closing.
  AfterSteps(d, 5, [&] {
    ++clicks;
    QTest::mouseClick(d, Qt::LeftButton, {}, kBare);  // closing again
    Key(Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(CoverState, TCoverState::Closing);
  });
  d->FormMouseUp();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 90);
  ExpectClosed(Covered(), false);
}

TEST_F(CoverTest, DateMessageDuringAnOpeningLeavesItToFinishWithTheFocusInYear) {
  TForm2* d = Open();
  // There is no month 13, so OK is refused with a message and the dialog stays open.
  Named<QLineEdit>(d, "EdM")->setText(QStringLiteral("13"));
  AfterSteps(d, 5, [&] { Named<QPushButton>(d, "ButtonDlgOK")->click(); });
  d->PnlCoverClick();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 0);
  // The wrong field is EdM, yet the opening finishes after the message and has the last word on
  // the focus.
  EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdY"));
  EXPECT_TRUE(d->isVisible());
}

// OK pressed in mid-slide takes effect late: the dialog must outlive the handler that is still
// moving its cover, and closes when that handler is done.
TEST_F(CoverTest, OkDuringAnAnimationClosesTheDialogOnceItEnds) {
  TForm2* d = Open();
  Named<QLineEdit>(d, "EdCaptTitle")->setText(QStringLiteral("during"));
  bool visibleAfterOk = false;
  AfterSteps(d, 5, [&] {
    Named<QPushButton>(d, "ButtonDlgOK")->click();
    // Read inside the callback, right after the click; later the dialog is already hidden.
    visibleAfterOk = d->isVisible();
  });
  d->PnlCoverClick();
  EXPECT_TRUE(visibleAfterOk);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(main_->Caption(), QStringLiteral("during"));
}

// --- The settings button of the main window --------------------------------------------------

TEST_F(CoverTest, SettingsButtonDropsTopmostForTheDialogAndRestoresItAsTheSettingsSay) {
  enum Action { Cancel, OkOnTop, OkNotOnTop, Escape };
  const struct Case {
    const char* name;
    bool stayOnTop, taskBar;
    Action action;
    bool topmostDuring, topmostAfter;
  } cases[] = {
      {"on top, no task bar, cancel", true, false, Cancel, false, true},
      {"on top, task bar, cancel", true, true, Cancel, true, true},
      {"on top, no task bar, OK turning it off", true, false, OkNotOnTop, false, false},
      {"not on top, OK turning it on", false, false, OkOnTop, false, true},
      {"on top, no task bar, Escape", true, false, Escape, false, true},
      {"not on top, cancel", false, true, Cancel, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings.StayOnTop = c.stayOnTop;
    Settings.TaskBarVisualize = c.taskBar;
    main_->ApplySettings();
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    messages_.clear();

    QPointer<TForm2> seen;
    // Preset to the opposite of the expected value, so the test fails if the timer never sees the
    // dialog.
    bool during = !c.topmostDuring;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (Form2 == nullptr || !Form2->isVisible() || seen) return;
      // Stopped before the action, because closing the dialog may process events and let another
      // tick in.
      poll.stop();
      seen = Form2;
      during = main_->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      switch (c.action) {
        case Cancel: Named<QPushButton>(Form2, "ButtonDlgCancel")->click(); break;
        case OkOnTop:
          Named<QCheckBox>(Form2, "ChkBoxOnTop")->setChecked(true);
          Named<QPushButton>(Form2, "ButtonDlgOK")->click();
          break;
        case OkNotOnTop:
          Named<QCheckBox>(Form2, "ChkBoxOnTop")->setChecked(false);
          Named<QPushButton>(Form2, "ButtonDlgOK")->click();
          break;
        case Escape: QTest::keyClick(Form2, Qt::Key_Escape); break;
      }
    });
    poll.start();
    main_->BtnGoConfClick();
    poll.stop();
    // Null would also fit a dialog that never appeared; the preset value of during rules that out
    // on the next line.
    EXPECT_TRUE(seen.isNull());  // destroyed
    EXPECT_EQ(during, c.topmostDuring);
    EXPECT_EQ(main_->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.topmostAfter);
    EXPECT_TRUE(messages_.empty());
  }
}

}  // namespace
}  // namespace zumbrelo::dialogtest
