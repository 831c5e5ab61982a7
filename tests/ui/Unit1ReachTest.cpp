// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a keyboard user and a careful eye meet it: activation, figures wider than
// their edits, long captions, the default frame, and a window stored out of sight.

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTimer>

#include "tests/ui/Unit1Fixture.h"
#include "ui/shared/Button.h"

namespace zumbrelo::mainwindowtest {
namespace {

using MainWindowReach = MainWindowFixture;

// Where an edit draws its text cursor now, scroll offset included.
QRect CursorRect(const QLineEdit* edit) {
  return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
}

// The part of the window's picture that an edit covers.
QImage EditPicture(TForm1& form, QLineEdit* edit) {
  const QImage whole = form.grab().toImage();
  const QPoint at = edit->mapTo(&form, QPoint(0, 0));
  const qreal ratio = whole.devicePixelRatio();
  return whole.copy(QRect(at * ratio, edit->size() * ratio));
}

TEST_F(MainWindowReach, TheDialogHandsTheFocusBackToTheMainWindow) {
  TForm1& form = Create(IniText().Set("TaskBarVisualize", "0"));
  Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTimer::singleShot(0, [] {
    ASSERT_NE(Form2, nullptr);
    Form2->ButtonDlgCancel->click();
  });
  form.BtnGoConfClick();
  EXPECT_EQ(Form2, nullptr);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_EQ(QApplication::focusWidget(), form.BtnGoConf);
}

TEST_F(MainWindowReach, FiguresWiderThanTheirEditsShowTheirStart) {
  // 30 years and 4 days at 60 a day: 2511 life days; 5000 yen a box gives 8 integer digits.
  TForm1& form =
      Create(IniText().Set("Start", "45000").Set("CigsPerDay", "60").Set("YensPerBox", "5000"));
  Show();
  TickAt(Elapsed(10961, 0, 0, 7));
  ASSERT_EQ(form.EdtLifeD->text(), QStringLiteral("2511"));
  ASSERT_GT(form.EdtFreeYens->text().size(), 10);
  for (QLineEdit* edit : {form.EdtLifeD, form.EdtFreeYens, form.EdtFreeCigs}) {
    SCOPED_TRACE(edit->objectName().toStdString());
    EXPECT_EQ(edit->cursorPosition(), 0);
    edit->grab();  // the scroll offset follows the cursor when the edit paints
    EXPECT_LE(CursorRect(edit).center().x(), 4);
  }
}

TEST_F(MainWindowReach, ALongFirstCaptionDoesNotShowThroughTheEdits) {
  TForm1& plain = Create();
  Show();
  TickAt(45000.5);
  const QImage wanted[] = {EditPicture(plain, plain.EdtPastY), EditPicture(plain, plain.EdtPastM),
                           EditPicture(plain, plain.EdtPastD)};
  TForm1& form = Create(IniText().Set("LabelCaptions",
                                      "\"禁煙カウンター\",\"■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■\","
                                      "\"吸わなかった煙草\",\"浮いたタバコ代\",\"延びた寿命\""));
  Show();
  TickAt(45000.5);
  ASSERT_GT(form.LblByeTimes->width(), 200);
  EXPECT_EQ(EditPicture(form, form.EdtPastY), wanted[0]);
  EXPECT_EQ(EditPicture(form, form.EdtPastM), wanted[1]);
  EXPECT_EQ(EditPicture(form, form.EdtPastD), wanted[2]);
}

TEST_F(MainWindowReach, TheDefaultFrameGoesWithReturnAndTheFocusedButtonShowsARing) {
  TForm1& form = Create(IniText().Set("Default", "Conf"));
  QObject::disconnect(form.BtnGoConf, nullptr, &form, nullptr);
  QObject::disconnect(form.BtnClip, nullptr, &form, nullptr);
  Show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  auto* conf = static_cast<TButton*>(form.BtnGoConf);
  auto* clip = static_cast<TButton*>(form.BtnClip);
  const auto drawnDefault = [](const TButton* b) {
    return b->PaintOption().features.testFlag(QStyleOptionButton::DefaultButton);
  };
  const auto ring = [](const TButton* b) {
    const QStyle::State s = b->PaintOption().state;
    return s.testFlag(QStyle::State_HasFocus) && s.testFlag(QStyle::State_KeyboardFocusChange);
  };
  ASSERT_EQ(QApplication::focusWidget(), conf);
  EXPECT_TRUE(drawnDefault(conf));
  EXPECT_FALSE(drawnDefault(clip));
  EXPECT_TRUE(ring(conf));
  const QImage clipIdle = clip->grab().toImage();

  // A click moves the focus and with it Return and the frame; the Default setting stays.
  QTest::mouseClick(clip, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), clip);
  EXPECT_TRUE(conf->isDefault());
  EXPECT_EQ(form.ReturnTarget(), clip);
  EXPECT_TRUE(drawnDefault(clip));
  EXPECT_FALSE(drawnDefault(conf));
  EXPECT_TRUE(ring(clip));
  EXPECT_FALSE(ring(conf));
  EXPECT_NE(clip->grab().toImage(), clipIdle);
  QSignalSpy clipClicks(clip, &QPushButton::clicked);
  QTest::keyClick(clip, Qt::Key_Return);
  EXPECT_EQ(clipClicks.count(), 1);

  // With an edit focused the default button takes Return and the frame again.
  QTest::mouseClick(form.EdtFreeCigs, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), form.EdtFreeCigs);
  EXPECT_EQ(form.ReturnTarget(), conf);
  EXPECT_TRUE(drawnDefault(conf));
  EXPECT_FALSE(drawnDefault(clip));
  EXPECT_EQ(clip->grab().toImage(), clipIdle);
}

}  // namespace
}  // namespace zumbrelo::mainwindowtest
