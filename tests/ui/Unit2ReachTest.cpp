// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog as a keyboard user meets it: focus moved by the program selects the field, Alt
// chords type nothing, the cover closes only on the releases that count, the dialog stays while
// the cover slides, and it opens centred over the main window.

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "counter/DateTime.h"
#include "tests/ui/Unit2Fixture.h"

namespace zumbrelo::dialogtest {
namespace {

using DialogReach = DialogFixture;

const QPoint kBare(300, 150);

TDateTime At(int y, int m, int d, int h, int n) {
  return *EncodeTime(h, n, 0, 0) + *EncodeDate(y, m, d);
}

// Types text into whatever has the focus, one key at a time.
void Type(const QString& text) {
  for (const QChar ch : text) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    const int key = ch == u':'     ? int(Qt::Key_Colon)
                    : ch.isDigit() ? int(Qt::Key_0) + ch.digitValue()
                                   : int(ch.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(QApplication::focusWidget(), &release);
  }
}

bool WholeTextSelected(const QLineEdit* edit) {
  return !edit->text().isEmpty() && edit->selectedText() == edit->text();
}

TEST_F(DialogReach, FocusMovedByTheProgramSelectsTheFieldSoTypingReplacesIt) {
  TForm2* d = Open([](TSettings& s) { s.StartTime = At(2020, 6, 7, 12, 45); });
  // Alt+T: the year is selected and typed over.
  Key(Qt::Key_T, Qt::AltModifier);
  ASSERT_EQ(QApplication::focusWidget(), d->EdY);
  EXPECT_TRUE(WholeTextSelected(d->EdY));
  Type(QStringLiteral("2021"));
  EXPECT_EQ(d->EdY->text(), QStringLiteral("2021"));
  // The colon moves on to the minutes, which are typed over: 7:9 over 12:45 is 07:09.
  d->EdH->setFocus(Qt::TabFocusReason);
  Type(QStringLiteral("7:9"));
  EXPECT_EQ(d->EdH->text(), QStringLiteral("7"));
  EXPECT_EQ(d->EdN->text(), QStringLiteral("9"));
  d->ButtonDlgOK->click();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(Settings.StartTime, At(2021, 6, 7, 7, 9));
}

TEST_F(DialogReach, RecoveryAndClosingSelectTheFieldTheyFocus) {
  TForm2* d = Open([](TSettings& s) { s.StartTime = At(2020, 6, 7, 12, 45); });
  OpenCover();
  // A date message with the cover open focuses the year directly.
  d->EdM->setText(QStringLiteral("13"));
  d->EdD->setFocus();
  d->ButtonDlgOK->click();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(QApplication::focusWidget(), d->EdY);
  EXPECT_TRUE(WholeTextSelected(d->EdY));
  // Closing moves the focus from a covered field to the title, selected too.
  d->EdCaptTitle->deselect();
  QTest::mouseClick(d, Qt::LeftButton, {}, kBare);
  ASSERT_EQ(d->PnlCover->height(), 90);
  EXPECT_EQ(QApplication::focusWidget(), d->EdCaptTitle);
  EXPECT_TRUE(WholeTextSelected(d->EdCaptTitle));
}

TEST_F(DialogReach, RightOrMiddlePressOnBareSurfaceReleasedOnALabelKeepsTheCoverOpen) {
  TForm2* d = Open();
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    SCOPED_TRACE(int(button));
    OpenCover();
    for (QWidget* over : std::initializer_list<QWidget*>{d->Label11, d->EdCaptTitle}) {
      QTest::mousePress(d, button, {}, kBare);
      QTest::mouseRelease(d, button, {}, over->geometry().center());
      EXPECT_EQ(d->PnlCover->height(), 0);
    }
    // Released over the bare surface it closes.
    QTest::mousePress(d, button, {}, d->Label11->geometry().center());
    QTest::mouseRelease(d, button, {}, kBare);
    EXPECT_EQ(d->PnlCover->height(), 90);
  }
  // The left button from the bare surface closes wherever it is released.
  OpenCover();
  QTest::mousePress(d, Qt::LeftButton, {}, kBare);
  QTest::mouseRelease(d, Qt::LeftButton, {}, d->Label11->geometry().center());
  EXPECT_EQ(d->PnlCover->height(), 90);
  // A right press first does not make a later left press from a label count.
  OpenCover();
  QTest::mousePress(d, Qt::RightButton, {}, kBare);
  QTest::mouseRelease(d, Qt::RightButton, {}, d->Label11->geometry().center());
  QTest::mousePress(d, Qt::LeftButton, {}, d->Label11->geometry().center());
  QTest::mouseRelease(d, Qt::LeftButton, {}, d->Label11->geometry().center());
  EXPECT_EQ(d->PnlCover->height(), 0);
}

TEST_F(DialogReach, AltChordsTypeNothingIntoTheEditsButAltGrDoes) {
  TForm2* d = Open();
  OpenCover();
  const struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    bool types;
  } cases[] = {
      {Qt::Key_T, Qt::AltModifier | Qt::ShiftModifier, "T", false},
      {Qt::Key_X, Qt::AltModifier, "x", false},
      {Qt::Key_5, Qt::AltModifier, "5", false},
      {Qt::Key_X, Qt::AltModifier | Qt::ControlModifier, "x", false},
      {Qt::Key_X, Qt::GroupSwitchModifier, "x", true},  // AltGr
      {Qt::Key_X, Qt::NoModifier, "x", true},
  };
  for (QLineEdit* edit : {d->EdCaptTitle, d->EdCaptLife, d->EdY, d->EdCigPerDay}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(edit->text().toStdString() + " " + c.text + " " +
                   std::to_string(int(c.modifiers)));
      edit->setText(QStringLiteral("ab"));
      edit->setFocus();
      edit->end(false);
      QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.text));
      QApplication::sendEvent(edit, &press);
      QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, QString::fromLatin1(c.text));
      QApplication::sendEvent(edit, &release);
      EXPECT_EQ(edit->text(),
                c.types ? QStringLiteral("ab") + QLatin1String(c.text) : QStringLiteral("ab"));
    }
  }
  EXPECT_EQ(d->PnlCover->height(), 0);
}

TEST_F(DialogReach, TheDialogStaysWhileTheCoverSlidesAndNoSecondOneOpens) {
  main_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
  QList<QPointer<TForm2>> opened;
  bool visibleAfterEscape = false;
  int secondTries = 0;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (Form2 == nullptr || !Form2->isVisible()) return;
    if (!opened.contains(QPointer<TForm2>(Form2))) opened.push_back(Form2);
    if (opened.size() > 1) return;
    TForm2* d = Form2;
    poll.stop();
    // Escape at once after Alt+T; then the main window's button again, twice, mid-slide.
    AfterSteps(d, 5, [&, d] {
      QTest::keyClick(d, Qt::Key_Escape);
      visibleAfterEscape = d->isVisible();
      ++secondTries;
      main_->BtnGoConfClick();
      AfterSteps(main_.get(), 10, [&] {
        ++secondTries;
        main_->BtnGoConfClick();
      });
    });
    d->EdCaptTitle->setFocus();
    QTest::keyClick(d->EdCaptTitle, Qt::Key_T, Qt::AltModifier);
    // The slide has run to its end inside the key, and only then the dialog closes.
    EXPECT_EQ(d->PnlCover->height(), 0);
  });
  poll.start();
  main_->BtnGoConfClick();
  poll.stop();
  EXPECT_EQ(secondTries, 2);
  EXPECT_TRUE(visibleAfterEscape);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened[0].isNull());  // destroyed
  EXPECT_EQ(Form2, nullptr);
}

TEST_F(DialogReach, TheDialogOpensCentredOverTheMainWindowAndOnTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const struct Case {
    QPoint mainAt;
    bool centred;
  } cases[] = {{{200, 240}, true}, {{150, 250}, true}, {{0, 0}, false}, {{700, 550}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mainAt.x());
    main_->SetOuterBounds({c.mainAt.x(), c.mainAt.y(), 346, 110});
    main_->ShowForm();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main_->Placing(); }, 3000));
    TForm2* d = Open();
    const QRect outer = d->frameGeometry();
    const QRect owner = main_->frameGeometry();
    if (c.centred) {
      EXPECT_LE(std::abs(outer.center().x() - owner.center().x()), 1);
      EXPECT_LE(std::abs(outer.center().y() - owner.center().y()), 1);
    }
    EXPECT_TRUE(screen.contains(outer)) << outer.x() << "," << outer.y();
    delete d;
    main_->hide();
  }
}

}  // namespace
}  // namespace zumbrelo::dialogtest
