// SPDX-License-Identifier: GPL-3.0-or-later
// Layout, fonts, keyboard focus, the default button and the accessible names of the main window.

#include <string_view>

#include <QAccessible>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "tests/ui/Unit1Fixture.h"
#include "ui/main/MainLayout.h"

namespace zumbrelo::mainwindowtest {
namespace {

using MainWindowLayout = MainWindowFixture;

TEST_F(MainWindowLayout, EveryControlStandsAtItsDesignedPlace) {
  TForm1& form = Create();
  Show();
  form.resize(338, 83);  // the designed client area
  // The controls the window is built from, each with its kind, parent and place.
  for (const MainControl& c : kMainLayout) {
    SCOPED_TRACE(c.name);
    auto* widget = form.findChild<QWidget*>(QLatin1String(c.name));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName(), QLatin1String(c.parent));
    const bool ofItsKind[] = {widget->metaObject()->className() == std::string_view("QWidget"),
                              qobject_cast<QLabel*>(widget) != nullptr,
                              qobject_cast<QLineEdit*>(widget) != nullptr,
                              qobject_cast<QPushButton*>(widget) != nullptr,
                              qobject_cast<QProgressBar*>(widget) != nullptr};
    EXPECT_TRUE(ofItsKind[static_cast<int>(c.kind)]) << widget->metaObject()->className();
    if (c.kind == MainControlKind::Label) {
      // Labels size themselves to their caption: the designed width, or the caption's width
      // in a face whose letters are a little wider.
      EXPECT_EQ(widget->pos(), QPoint(c.l, c.t));
      EXPECT_EQ(widget->height(), c.h);
      EXPECT_GE(widget->width(), c.w);
      EXPECT_LE(widget->width(), c.w + c.w / 10);
    } else {
      EXPECT_EQ(widget->geometry(), QRect(c.l, c.t, c.w, c.h));
    }
  }
  EXPECT_EQ(form.Progress1D->maximum(), 288);
  EXPECT_EQ(form.Progress3Ds->maximum(), 864);
  // One precise wake a second instead of a 100 ms tick; running from creation.
  EXPECT_TRUE(form.Timer1->isSingleShot());
  EXPECT_EQ(form.Timer1->timerType(), Qt::PreciseTimer);
  EXPECT_TRUE(form.Timer1->isActive());
}

TEST_F(MainWindowLayout, Panel4AndTheBarsFollowTheRightEdge) {
  TForm1& form = Create();
  Show();
  const MainControl& panel = *FindMainControl("Panel4");
  const MainControl& day = *FindMainControl("Progress1D");
  const MainControl& days = *FindMainControl("Progress3Ds");
  for (int wanted : {200, 300, 400}) {
    form.resize(wanted, 150);  // held within the size limits
    const int width = form.width();
    // Panel4 keeps its distance to the right edge of the designed client width of 338.
    EXPECT_EQ(form.Panel4->geometry(), QRect(width - (338 - panel.l), panel.t, panel.w, panel.h));
    EXPECT_EQ(form.Progress1D->geometry(), QRect(0, day.t, width, day.h));
    EXPECT_EQ(form.Progress3Ds->geometry(), QRect(0, days.t, width, days.h));
    // A taller window brings both bars into view.
    EXPECT_LE(form.Progress3Ds->geometry().bottom(), form.height());
  }
}

TEST_F(MainWindowLayout, FontsAreTheJapaneseGothicFacesAndNoTextIsCut) {
  TForm1& form = Create();
  Show();
  const QFontInfo proportional(form.LblByeTimes->font());
  EXPECT_EQ(proportional.pixelSize(), 12);
  EXPECT_TRUE(proportional.family() == QLatin1String("IPAPGothic") ||
              proportional.family() == QStringLiteral("ＭＳ Ｐゴシック"))
      << proportional.family().toStdString();
  for (QLineEdit* edit : {form.EdtFreeCigs, form.EdtFreeYens}) {
    const QFontInfo fixed(edit->font());
    EXPECT_EQ(fixed.pixelSize(), 13);
    // Spaces line the numbers up by character count: every character of a figure is as wide
    // as any other.
    const QFontMetrics fm(edit->font());
    for (const char* c : {" ", ".", "1", "7", "-"})
      EXPECT_EQ(fm.horizontalAdvance(QLatin1String(c)), fm.horizontalAdvance(QLatin1String("0")))
          << fixed.family().toStdString() << " '" << c << "'";
  }
  // Labels show their whole caption in their height.
  for (QLabel* label : form.findChildren<QLabel*>()) {
    SCOPED_TRACE(label->objectName().toStdString());
    const QFontMetrics fm(label->font());
    EXPECT_LE(fm.horizontalAdvance(label->text()), label->width());
    EXPECT_LE(fm.ascent() + fm.descent(), label->height() + 2);
  }
  // Edits hold a line of their font and the widest text they show on an ordinary day.
  struct Fit {
    QLineEdit* edit;
    const char* text;
  } const fits[] = {
      {form.EdtPastY, "10"},           {form.EdtPastM, "11"},          {form.EdtPastD, "30"},
      {form.EdtPastH, "23"},           {form.EdtPastN, "59"},          {form.EdtPastS, "59"},
      {form.EdtFreeCigs, " 291.1215"}, {form.EdtFreeYens, "4075.701"}, {form.EdtLifeD, "111"},
      {form.EdtLifeH, "23"},           {form.EdtLifeN, "59"},          {form.EdtLifeS, "59"},
      {form.EdtLifeL, "999"},
  };
  for (const Fit& f : fits) {
    SCOPED_TRACE(f.edit->objectName().toStdString());
    const QFontMetrics fm(f.edit->font());
    // One pixel of frame on each side and one pixel before the text.
    EXPECT_LE(fm.horizontalAdvance(QLatin1String(f.text)), f.edit->width() - 3);
    EXPECT_LE(fm.height(), f.edit->height() - 2);
  }
}

TEST_F(MainWindowLayout, NoMaximiseButtonAndNoScrolling) {
  TForm1& form = Create();
  EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowSystemMenuHint));
}

// --- Focus and the default button ---

using MainWindowKeys = MainWindowFixture;

TEST_F(MainWindowKeys, FormShowFocusesTheDefaultButtonAndTabStaysOnTheTwoButtons) {
  struct Case {
    const char* value;
    bool clipIsDefault;
  } const cases[] = {{"Clip", true}, {"clip", false}, {"Conf", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TForm1& form = Create(IniText().Set("Default", c.value));
    Show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QPushButton* first = c.clipIsDefault ? form.BtnClip : form.BtnGoConf;
    QPushButton* second = c.clipIsDefault ? form.BtnGoConf : form.BtnClip;
    EXPECT_EQ(first->isDefault(), true);
    EXPECT_EQ(second->isDefault(), false);
    EXPECT_EQ(QApplication::focusWidget(), first);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), second);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), first);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), second);
  }
}

TEST_F(MainWindowKeys, OnlyTheButtonsTakeTabFocusAndEditsTakeItByClick) {
  TForm1& form = Create();
  for (QWidget* widget : form.findChildren<QWidget*>()) {
    SCOPED_TRACE(widget->objectName().toStdString());
    const bool tab = (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
    EXPECT_EQ(tab, qobject_cast<QPushButton*>(widget) != nullptr);
    if (qobject_cast<QLineEdit*>(widget)) {
      EXPECT_EQ(widget->focusPolicy(), Qt::ClickFocus);
    }
  }
}

TEST_F(MainWindowKeys, EnterClicksTheDefaultButtonUnlessAFocusedButtonTakesIt) {
  struct Case {
    const char* defaultButton;
    const char* focus;  // control that has the focus
    Qt::Key key;
    const char* clicked;  // button that is clicked
  } const cases[] = {
      {"Clip", "EdtFreeCigs", Qt::Key_Return, "BtnClip"},
      {"Conf", "EdtFreeCigs", Qt::Key_Return, "BtnGoConf"},
      {"Conf", "EdtLifeL", Qt::Key_Enter, "BtnGoConf"},
      {"Clip", "Form1", Qt::Key_Enter, "BtnClip"},
      {"Conf", "BtnClip", Qt::Key_Return, "BtnClip"},
      {"Clip", "BtnGoConf", Qt::Key_Return, "BtnGoConf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.defaultButton) + " " + c.focus);
    TForm1& form = Create(IniText().Set("Default", c.defaultButton));
    // Only which button is clicked matters here, not what the click does.
    QObject::disconnect(form.BtnGoConf, nullptr, &form, nullptr);
    QObject::disconnect(form.BtnClip, nullptr, &form, nullptr);
    Show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QWidget* focus = c.focus == std::string("Form1") ? static_cast<QWidget*>(&form)
                                                     : form.findChild<QWidget*>(c.focus);
    ASSERT_NE(focus, nullptr);
    if (focus == &form) {
      if (QApplication::focusWidget()) QApplication::focusWidget()->clearFocus();
    } else if (qobject_cast<QLineEdit*>(focus)) {
      QTest::mouseClick(focus, Qt::LeftButton);
    } else {
      focus->setFocus();
    }
    QSignalSpy conf(form.BtnGoConf, &QPushButton::clicked);
    QSignalSpy clip(form.BtnClip, &QPushButton::clicked);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, c.key);
    EXPECT_EQ(conf.count(), c.clicked == std::string("BtnGoConf") ? 1 : 0);
    EXPECT_EQ(clip.count(), c.clicked == std::string("BtnClip") ? 1 : 0);
  }
}

QString AccessibleName(QWidget* widget) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  return iface ? iface->text(QAccessible::Name) : QString();
}

QStringList EditAndBarNames(const TForm1& f) {
  QStringList names;
  for (QWidget* w : std::initializer_list<QWidget*>{
           f.EdtPastY, f.EdtPastM, f.EdtPastD, f.EdtPastH, f.EdtPastN, f.EdtPastS, f.EdtFreeCigs,
           f.EdtFreeYens, f.EdtLifeD, f.EdtLifeH, f.EdtLifeN, f.EdtLifeS, f.EdtLifeL, f.Progress1D,
           f.Progress3Ds})
    names << AccessibleName(w);
  return names;
}

QStringList Utf8List(std::initializer_list<const char*> texts) {
  QStringList list;
  for (const char* t : texts) list << QString::fromUtf8(t);
  return list;
}

TEST_F(MainWindowLayout, ControlsCarryTheirCaptionsAsAccessibleNames) {
  TForm1& form = Create();
  EXPECT_EQ(
      EditAndBarNames(form),
      Utf8List({"禁煙継続時間 年", "禁煙継続時間 月", "禁煙継続時間 日", "禁煙継続時間 時",
                "禁煙継続時間 分", "禁煙継続時間 秒", "吸わなかった煙草 本", "浮いたタバコ代 円",
                "延びた寿命 日", "延びた寿命 時間", "延びた寿命 分", "延びた寿命 秒",
                "延びた寿命 ミリ秒", "禁煙継続時間 1日", "禁煙継続時間 3日"}));
  EXPECT_EQ(AccessibleName(form.BtnGoConf), QStringLiteral("設定"));
  EXPECT_EQ(AccessibleName(form.BtnClip), QStringLiteral("ｸﾘｯﾌﾟ"));

  // The names follow the captions that the settings give.
  Create(IniText().Set("LabelCaptions", R"("T","経過","本数","金額","寿命")").Set("ClipCapt", "1"));
  EXPECT_EQ(EditAndBarNames(W()),
            Utf8List({"経過 年", "経過 月", "経過 日", "経過 時", "経過 分", "経過 秒", "本数 本",
                      "金額 円", "寿命 日", "寿命 時間", "寿命 分", "寿命 秒", "寿命 ミリ秒",
                      "経過 1日", "経過 3日"}));
  EXPECT_EQ(AccessibleName(W().BtnClip), QStringLiteral("クリップ"));
}

}  // namespace
}  // namespace zumbrelo::mainwindowtest
