// SPDX-License-Identifier: GPL-3.0-or-later
// Filling the settings dialog, checking and storing its fields, and its keys and buttons.

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include "counter/DateTime.h"
#include "tests/ui/Unit2Fixture.h"
#include "ui/shared/AppTitle.h"
#include "ui/shared/Text.h"

namespace zumbrelo::dialogtest {
namespace {

using InputTest = DialogFixture;

// Drives the settings dialog through its named controls and compares the outcome with the settings
// record, the main window's captions, the focus and the messages caught by the hook. Most tests
// call Open(), which edits the shared Settings, usually applies them to the main window and shows
// a dialog on the result. Because Settings and the main window outlive a single dialog, table
// tests put back what a row may have changed before they judge the next one. Two tests build the
// dialog on a TestOwner instead, to tell its owner's record apart from the shared one.
const QString kLeapBefore = QStringLiteral("入力された年月日が存在しません。");
const QString kLeapOpen = QStringLiteral("（");
const QString kLeapAfter = QStringLiteral("年は「うるう年」ではありません）");
const QString kInvalidDate = QStringLiteral("入力された年月日のいずれかが正しくありません。");
const QString kNotInteger = QStringLiteral("'%s' は整数ではありません");
const QString kPeriod = QStringLiteral(".");

// The two sentences are joined by a carriage return and a line feed, and the tests compare the
// whole text, so the line break counts too. For 2005 the second line is （2005年は「うるう年」ではありません）.
QString LeapMessage(int year) {
  return kLeapBefore + QStringLiteral("\r\n") + kLeapOpen + QString::number(year) + kLeapAfter;
}

// Works on a copy of the template, since replace() changes the string it is called on. The refused
// text goes in untrimmed and the period follows after it: "2 " gives '2 ' は整数ではありません. with the
// trailing blank still between the quotes.
QString ConversionMessage(const QString& text) {
  return QString(kNotInteger).replace(QStringLiteral("%s"), text) + kPeriod;
}

// A moment is a count of days with the time as its fraction, so the two parts simply add up:
// 2024-05-10 12:00 gives 45422.5, the value of kNow. Both results are dereferenced unchecked, so
// pass only dates and times that exist.
TDateTime Encode(int y, int m, int d, int h, int n) {
  return *EncodeTime(h, n, 0, 0) + *EncodeDate(y, m, d);
}

// Turns the stored caption list into Qt strings, in stored order, with the title first and then
// the four labels. It returns as many entries as the list decodes to, so a caller that is not sure
// of the count should read with value(), which gives an empty string past the end.
QStringList Captions(const TSettings& s) {
  QStringList out;
  for (const std::string& c : DecodeCaptions(s.LabelCaptions)) out.push_back(FromSjis(c));
  return out;
}

// Types one character into whatever has the focus, as the keyboard does.
void Type(const QString& ch) {
  // The focus is looked up anew for every character, so text typed after a focus change lands in
  // the new control.
  QWidget* target = QApplication::focusWidget();
  ASSERT_NE(target, nullptr);
  // isDigit() is also true for full-width digits, hence the limit to codes below 0x80. "3" becomes
  // Key_0 + 3; a full-width digit or colon gets key 0 and reaches the control only as the event's
  // text.
  const int key = ch == QStringLiteral(":") ? int(Qt::Key_Colon)
                  : ch.size() == 1 && ch[0].isDigit() && ch[0].unicode() < 0x80
                      ? int(Qt::Key_0) + ch[0].digitValue()
                      : 0;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, ch);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, ch);
  // The press may have moved the focus, as a colon in the hour edit does, so the release goes to
  // whatever has the focus by now.
  QApplication::sendEvent(QApplication::focusWidget(), &release);
}

// Shows a dialog again after an OK that closed it, so one dialog (and one cover opening)
// serves a whole table.
void Reshow(TForm2* d) {
  // Clears the Accepted left by the last OK; otherwise the next row's check of result() could pass
  // without its own OK having worked.
  d->setResult(0);
  d->show();
  d->activateWindow();
  // The tests read and set the focus widget, which needs an active window. A failed ASSERT leaves
  // only this helper, not the test that called it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(d));
}

// --- Filling ---------------------------------------------------------------------------------

TEST_F(InputTest, FillShowsTheSettingsAndWhatTheMainWindowShows) {
  // Each row sets the fields it checks, because Settings carries over from the row before. The
  // rows take opposite values for the check boxes and both choices of the radio groups, so a
  // control stuck in one state fails in one of them.
  const struct Case {
    const char* name;
    std::function<void(TSettings&)> change;
    QStringList edits;  // Y M D H N, cigarettes, yen, show-again
    bool hide, onTop, small, taskBar, taskBarTime, taskBarTimeEnabled;
    int defButton, clipCapt;
    bool clip2ch, copyAndExit;
    // clang-format off
  } cases[] = {
      {"seconds are not shown; designed task-bar box stays disabled",
       [](TSettings& s) {
         // The extra 30 seconds must not show up anywhere: the minutes stay 45 and are not rounded
         // to 46.
         s.StartTime = Encode(2004, 2, 29, 13, 45) + 30.0 / 86400;
         s.CigsPerDay = 20, s.YensPerBox = 300, s.HideWindow = true, s.BackAfter = 0;
         s.StayOnTop = true, s.TitleBarSmall = false, s.TaskBarVisualize = false;
         // The time box is ticked in the settings while the task-bar box is not, so it has to
         // appear ticked and disabled at once. "Conf" in exactly this spelling selects index 0.
         s.TaskBarShowTime = true, s.DefaultButton = "Conf", s.ClipCapt = 0;
         s.CopyToBBS = true, s.ExitProgram = false;
       },
       {"2004", "2", "29", "13", "45", "20", "300", "0"},
       true, true, false, false, true, false, 0, 0, true, false},
      {"case of Conf matters",
       [](TSettings& s) {
         // Five minutes past midnight shows as "0" and "5", without leading zeros.
         s.StartTime = Encode(1999, 12, 31, 0, 5);
         // Filling does not clamp: -5 cigarettes appear as "-5". Raising negative counts to 0
         // happens only when OK stores them.
         s.CigsPerDay = -5, s.YensPerBox = 0, s.HideWindow = false, s.BackAfter = 12;
         s.StayOnTop = false, s.TitleBarSmall = true, s.TaskBarVisualize = true;
         // "conf" differs from "Conf" in case alone and therefore falls to index 1.
         s.TaskBarShowTime = false, s.DefaultButton = "conf", s.ClipCapt = 1;
         s.CopyToBBS = false, s.ExitProgram = true;
       },
       {"1999", "12", "31", "0", "5", "-5", "0", "12"},
       false, false, true, true, false, true, 1, 1, false, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm2* d = Open(c.change);
    // Same order as Case::edits. Comparing whole lists shows every edit in a single failure.
    const QStringList edits = {
        Named<QLineEdit>(d, "EdY")->text(),         Named<QLineEdit>(d, "EdM")->text(),
        Named<QLineEdit>(d, "EdD")->text(),         Named<QLineEdit>(d, "EdH")->text(),
        Named<QLineEdit>(d, "EdN")->text(),         Named<QLineEdit>(d, "EdCigPerDay")->text(),
        Named<QLineEdit>(d, "EdYenPerBox")->text(), Named<QLineEdit>(d, "EdShowAgain")->text()};
    EXPECT_EQ(edits, c.edits);
    EXPECT_EQ(Named<QCheckBox>(d, "ChkBoxHide")->isChecked(), c.hide);
    EXPECT_EQ(Named<QCheckBox>(d, "ChkBoxOnTop")->isChecked(), c.onTop);
    EXPECT_EQ(Named<QCheckBox>(d, "ChkBoxSmallTitle")->isChecked(), c.small);
    EXPECT_EQ(Named<QCheckBox>(d, "ChkBoxShowTaskBarVis")->isChecked(), c.taskBar);
    EXPECT_EQ(Named<QCheckBox>(d, "ChkBoxShowTaskBarTime")->isChecked(), c.taskBarTime);
    EXPECT_EQ(Named<QCheckBox>(d, "ChkBoxShowTaskBarTime")->isEnabled(), c.taskBarTimeEnabled);
    EXPECT_EQ(Named<TRadioGroup>(d, "RadioGroupDefButton")->ItemIndex(), c.defButton);
    EXPECT_EQ(Named<TRadioGroup>(d, "RadioGroupClipBtnCapt")->ItemIndex(), c.clipCapt);
    EXPECT_EQ(Named<QCheckBox>(d, "CbClip2ch")->isChecked(), c.clip2ch);
    EXPECT_EQ(Named<QCheckBox>(d, "CbCopyAndExit")->isChecked(), c.copyAndExit);
    // The expected captions are read from the main window and not from Settings, since the window
    // is where the dialog takes them from.
    const QStringList shown = {main_->Caption(), main_->LabelCaption(1), main_->LabelCaption(2),
                               main_->LabelCaption(3), main_->LabelCaption(4)};
    EXPECT_EQ(
        QStringList(
            {Named<QLineEdit>(d, "EdCaptTitle")->text(), Named<QLineEdit>(d, "EdCaptTime")->text(),
             Named<QLineEdit>(d, "EdCaptCig")->text(), Named<QLineEdit>(d, "EdCaptYen")->text(),
             Named<QLineEdit>(d, "EdCaptLife")->text()}),
        shown);
    // The fixture's pointer follows only the latest dialog, so a row deletes its own before the
    // next Open() replaces that pointer.
    delete d;
  }
}

// The applied value first goes to the button, then another one is put into the record. In the row
// {0, 1, 0} the button still shows choice 0 while the record says 1, and the dialog must select 0.
TEST_F(InputTest, ClipCaptionChoiceFollowsTheMainWindowsButtonNotTheSetting) {
  const struct Case {
    int applied, stored, shown;
  } cases[] = {{0, 1, 0}, {1, 0, 1}, {0, 2, 0}, {1, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.applied) + " then " + std::to_string(c.stored));
    Settings.ClipCapt = c.applied;
    // Without this step the button would still show the choice from the row before.
    main_->ApplySettings();
    // A value that the button does not show yet (not applied), or cannot show (2).
    TForm2* d = Open([&](TSettings& s) { s.ClipCapt = c.stored; }, c.stored == 2);
    EXPECT_EQ(Named<TRadioGroup>(d, "RadioGroupClipBtnCapt")->ItemIndex(), c.shown);
    delete d;
  }
}

TEST_F(InputTest, CaptionsComeFromTheMainWindowEvenWhenTheStoredListWasRefused) {
  // Single letters that differ from one another, so a caption landing in the wrong edit is
  // noticed.
  const std::string mine = EncodeCaptions({"T", "a", "b", "c", "d"});
  TForm2* d = Open([&](TSettings& s) { s.LabelCaptions = mine; });
  EXPECT_EQ(Named<QLineEdit>(d, "EdCaptTitle")->text(), QStringLiteral("T"));
  EXPECT_EQ(Named<QLineEdit>(d, "EdCaptLife")->text(), QStringLiteral("d"));
  delete d;
  // Four entries: the main window refuses them and keeps showing the five above.
  d = Open([](TSettings& s) { s.LabelCaptions = "\"w\",\"x\",\"y\",\"z\""; });
  // An edit filled from the record would show "w" here, and the yen edit "z".
  EXPECT_EQ(Named<QLineEdit>(d, "EdCaptTitle")->text(), QStringLiteral("T"));
  EXPECT_EQ(Named<QLineEdit>(d, "EdCaptYen")->text(), QStringLiteral("c"));
}

// The values are chosen so that the dialog cannot show them as they are. An OK without any edit
// therefore rewrites the record to what the controls can express.
TEST_F(InputTest, OkWithoutEditsStoresTheSettingsInTheirDialogForm) {
  // The button has to show choice 1 before Open() applies the value 2, which it cannot show. It
  // then keeps choice 1, and that is what OK stores.
  Settings.ClipCapt = 1;
  main_->ApplySettings();
  TForm2* d = Open([](TSettings& s) {
    s.StartTime = Encode(2010, 7, 1, 8, 9) + 59.0 / 86400;
    s.CigsPerDay = -5, s.YensPerBox = 410, s.BackAfter = -3, s.DefaultButton = "CONF";
    s.ClipCapt = 2, s.TaskBarVisualize = false, s.TaskBarShowTime = true;
  });
  // Copied after Open(), which has already put the odd values into Settings. The fields not
  // overwritten below, such as the 410 yen and the two task-bar flags, must come through
  // unchanged.
  TSettings expected = Settings;
  // The edits hold hours and minutes only, so 08:09:59 is stored as 08:09:00.
  expected.StartTime = Encode(2010, 7, 1, 8, 9);
  // The lower limits differ: cigarettes are raised from -5 to 0, while the show-again value is
  // raised from -3 to 1.
  expected.CigsPerDay = 0;
  expected.BackAfter = 1;
  // "CONF" is not "Conf", so the dialog selected the second choice, and that choice is stored as
  // "Clip".
  expected.DefaultButton = "Clip";
  expected.ClipCapt = 1;
  // The five captions that the main window shows, as the list of the settings file.
  expected.LabelCaptions = ToSjis(QStringLiteral(
      R"("禁煙カウンター","禁煙継続時間","吸わなかった煙草","浮いたタバコ代","延びた寿命")"));
  Named<QPushButton>(d, "ButtonDlgOK")->click();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_FALSE(d->isVisible());
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Settings, expected);
}

// The two groups treat a missing selection differently. The default button is a name and keeps its
// old value, while the clip caption is stored as the bare index, here -1.
TEST_F(InputTest, RadioGroupWithoutSelectionKeepsTheDefaultButtonAndStoresMinusOne) {
  TForm2* d = Open([](TSettings& s) { s.DefaultButton = "Clip"; });
  Named<TRadioGroup>(d, "RadioGroupDefButton")->SetItemIndex(-1);
  Named<TRadioGroup>(d, "RadioGroupClipBtnCapt")->SetItemIndex(-1);
  Named<QPushButton>(d, "ButtonDlgOK")->click();
  EXPECT_EQ(Settings.DefaultButton, "Clip");
  EXPECT_EQ(Settings.ClipCapt, -1);
}

// --- Start date and time ---------------------------------------------------------------------

TEST_F(InputTest, StartDateIsCheckedBeforeAnythingIsStored) {
  // Leap is kept for 29 February of a year without one, and its message names the year. Invalid
  // covers other parts out of range, and NotInteger covers text that does not convert, which is
  // reported differently.
  enum Outcome { Accepted, Leap, Invalid, NotInteger };
  // Some accepted rows rest on the parts being cut to 16 bits: 67536 - 65536 = 2000 and 65538 -
  // 65536 = 2. The year 10000 fits in 16 bits, stays 10000 and is refused. Leading blanks, a plus
  // sign and hexadecimal such as $A (10) or 0x1e (30) convert, but a trailing blank does not.
  const struct Case {
    QStringList ymdhn;
    Outcome outcome;
    // The defaults let a refused row leave out what it does not use. A Leap row gives only the
    // year that its message must name.
    int y = 0, m = 0, d = 0, h = 0, n = 0;  // the stored start, or the leap year
    // The text that the conversion message has to quote. It is empty for the row with an empty
    // day.
    QString badText = {};
    // clang-format off
  } cases[] = {
      {{"2004", "2", "29", "0", "0"}, Accepted, 2004, 2, 29, 0, 0},
      {{"2000", "2", "29", "23", "59"}, Accepted, 2000, 2, 29, 23, 59},
      {{"2005", "2", "29", "10", "0"}, Leap, 2005},
      {{"1900", "2", "29", "0", "0"}, Leap, 1900},
      {{"2005", "2", "30", "0", "0"}, Invalid},
      {{"2005", "4", "31", "0", "0"}, Invalid},
      {{"2005", "1", "1", "24", "0"}, Invalid},
      {{"2005", "1", "1", "0", "60"}, Invalid},
      {{"2005", "0", "1", "0", "0"}, Invalid},
      {{"0", "1", "1", "0", "0"}, Invalid},
      {{"10000", "1", "1", "0", "0"}, Invalid},
      {{"67536", "3", "1", "0", "0"}, Accepted, 2000, 3, 1, 0, 0},
      {{"2006", "65538", "1", "0", "0"}, Accepted, 2006, 2, 1, 0, 0},
      {{"2006", " 2", "3", "4", "5"}, Accepted, 2006, 2, 3, 4, 5},
      {{"2006", "+2", "3", "4", "5"}, Accepted, 2006, 2, 3, 4, 5},
      {{"2006", "02", "3", "$A", "0x1e"}, Accepted, 2006, 2, 3, 10, 30},
      {{"2006", "2 ", "3", "4", "5"}, NotInteger, 0, 0, 0, 0, 0, QStringLiteral("2 ")},
      {{"2006", "2", "", "4", "5"}, NotInteger, 0, 0, 0, 0, 0, QString()},
      {{"\uFF12\uFF10\uFF10\uFF16", "2", "3", "4", "5"}, NotInteger, 0, 0, 0, 0, 0,
       QStringLiteral("\uFF12\uFF10\uFF10\uFF16")},
      {{"2006", "2", "3", "4", "99999999999"}, NotInteger, 0, 0, 0, 0, 0,
       QStringLiteral("99999999999")},
  };
  // clang-format on
  TForm2* d = Open([](TSettings& s) { s.StartTime = Encode(2001, 5, 6, 7, 8); });
  // With the cover open the recovery only moves the focus, so one opening serves the table.
  OpenCover();
  // Taken after Open(), so it holds the start of 2001-05-06 07:08 that a refused row must leave in
  // place.
  const TSettings before = Settings;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ymdhn.join(QStringLiteral("/")).toStdString());
    // Undoes what an accepted row stored; without it, a refused row would be compared with the
    // wrong record.
    Settings = before;
    messages_.clear();
    SetTexts({{Named<QLineEdit>(d, "EdY"), c.ymdhn[0]},
              {Named<QLineEdit>(d, "EdM"), c.ymdhn[1]},
              {Named<QLineEdit>(d, "EdD"), c.ymdhn[2]},
              {Named<QLineEdit>(d, "EdH"), c.ymdhn[3]},
              {Named<QLineEdit>(d, "EdN"), c.ymdhn[4]}});
    // The focus starts in a caption edit and click() does not move it. Where it ends then shows
    // whether the dialog sent the user to the year.
    Named<QLineEdit>(d, "EdCaptCig")->setFocus();
    Named<QPushButton>(d, "ButtonDlgOK")->click();
    if (c.outcome == Accepted) {
      EXPECT_TRUE(messages_.empty());
      EXPECT_EQ(d->result(), QDialog::Accepted);
      // An exact comparison, so the stored time may carry no leftover seconds.
      EXPECT_EQ(Settings.StartTime, Encode(c.y, c.m, c.d, c.h, c.n));
      Reshow(d);
      continue;
    }
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(Settings, before);
    // ASSERT and not EXPECT, because the lines below read the first message.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].kind, 'e');
    // A conversion error carries the application title and leaves the focus alone. A date error
    // carries the fixed title Zumbrelo and moves the focus to the year.
    if (c.outcome == NotInteger) {
      EXPECT_EQ(messages_[0].text, ConversionMessage(c.badText));
      EXPECT_EQ(messages_[0].caption, ApplicationTitle());
      EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdCaptCig"));  // no recovery
    } else {
      EXPECT_EQ(messages_[0].text, c.outcome == Leap ? LeapMessage(c.y) : kInvalidDate);
      EXPECT_EQ(messages_[0].caption, QStringLiteral("Zumbrelo"));
      EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdY"));
    }
  }
}

TEST_F(InputTest, DateMessageWithTheCoverClosedSlidesItOpenAndFocusesTheYear) {
  TForm2* d = Open();
  // June has 30 days in every year, so the 31st is refused whatever year the dialog was filled
  // with.
  Named<QLineEdit>(d, "EdD")->setText(QStringLiteral("31"));
  Named<QLineEdit>(d, "EdM")->setText(QStringLiteral("6"));
  const TSettings before = Settings;
  Named<QPushButton>(d, "ButtonDlgOK")->click();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, kInvalidDate);
  EXPECT_EQ(Settings, before);
  EXPECT_TRUE(d->isVisible());
  // The whole slide has run by the time click() returns, so height and state can be checked
  // without waiting.
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 0);
  EXPECT_EQ(CoverState, TCoverState::Idle);
  EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdY"));
  // With the cover gone, the eight controls beneath it must be reachable by the Tab key again.
  for (QWidget* w : Covered()) EXPECT_TRUE(IsTabStop(w));
}

// --- Integer fields --------------------------------------------------------------------------

TEST_F(InputTest, IntegerFieldsAreConvertedClampedOrRefusedAsAWhole) {
  // Far longer than any integer. It checks that overlong input is refused, and that the message
  // still quotes it in full.
  const QString huge(5000, QChar(u'9'));
  enum Field { Cigs, Yens, ShowAgain };
  // Cigarettes and yen refuse text that does not convert and raise negatives to 0. The show-again
  // field has no refusal: bad text becomes 5 and anything below 1 becomes 1. The range ends are
  // covered too, as -2147483648 still converts and is then raised, while 2147483648 is one too
  // many.
  const struct Case {
    Field field;
    QString text;
    std::optional<int> stored;  // nullopt: conversion error
  } cases[] = {
      {Cigs, QStringLiteral("20"), 20},
      {Cigs, QStringLiteral("-5"), 0},
      {Cigs, QStringLiteral("   7"), 7},
      {Cigs, QStringLiteral("+3"), 3},
      {Cigs, QStringLiteral("0x1F"), 31},
      {Cigs, QStringLiteral("X7fffffff"), 2147483647},
      {Cigs, QStringLiteral("$FFFFFFFF"), 0},  // the bit pattern of -1, then raised to 0
      {Cigs, QStringLiteral("-2147483648"), 0},
      {Cigs, QStringLiteral("2147483648"), std::nullopt},
      {Cigs, QString(), std::nullopt},
      {Cigs, QStringLiteral("7 "), std::nullopt},
      {Cigs, QStringLiteral(" "), std::nullopt},
      {Cigs, QStringLiteral("+"), std::nullopt},
      {Cigs, QStringLiteral("0x"), std::nullopt},
      {Cigs, QStringLiteral("1e3"), std::nullopt},
      {Cigs, QStringLiteral("\uFF11\uFF12"), std::nullopt},
      {Cigs, huge, std::nullopt},
      {Yens, QStringLiteral("$14"), 20},
      {Yens, QStringLiteral("-1"), 0},
      {Yens, QStringLiteral("3,000"), std::nullopt},
      {Yens, QStringLiteral("'\"'"), std::nullopt},
      {ShowAgain, QStringLiteral("30"), 30},
      {ShowAgain, QStringLiteral("0"), 1},
      {ShowAgain, QStringLiteral("-3"), 1},
      {ShowAgain, QStringLiteral("abc"), 5},
      {ShowAgain, QString(), 5},
      {ShowAgain, huge, 5},
  };
  // Values that do not appear among those typed below, so a field that was stored can be told from
  // one left alone.
  TForm2* d = Open([](TSettings& s) {
    s.StartTime = Encode(2001, 5, 6, 7, 8);
    s.CigsPerDay = 11, s.YensPerBox = 222, s.BackAfter = 9;
  });
  const TSettings before = Settings;
  for (const Case& c : cases) {
    // Cut to 20 characters to keep the trace readable for the 5000 nines.
    SCOPED_TRACE(c.text.left(20).toStdString());
    Settings = before;
    // The main window needs resetting too. An accepted row leaves "changed" as its title, and a
    // refused row later checks that this title is not there.
    main_->ApplySettings();
    messages_.clear();
    // Every other field holds a new, valid value: on a refusal none of them may be stored.
    SetTexts({{Named<QLineEdit>(d, "EdY"), QStringLiteral("2020")},
              {Named<QLineEdit>(d, "EdM"), QStringLiteral("3")},
              {Named<QLineEdit>(d, "EdD"), QStringLiteral("4")},
              {Named<QLineEdit>(d, "EdH"), QStringLiteral("5")},
              {Named<QLineEdit>(d, "EdN"), QStringLiteral("6")},
              {Named<QLineEdit>(d, "EdCigPerDay"), QStringLiteral("15")},
              {Named<QLineEdit>(d, "EdYenPerBox"), QStringLiteral("480")},
              {Named<QLineEdit>(d, "EdShowAgain"), QStringLiteral("7")},
              {Named<QLineEdit>(d, "EdCaptTitle"), QStringLiteral("changed")}});
    QLineEdit* edit = c.field == Cigs   ? Named<QLineEdit>(d, "EdCigPerDay")
                      : c.field == Yens ? Named<QLineEdit>(d, "EdYenPerBox")
                                        : Named<QLineEdit>(d, "EdShowAgain");
    // Overwrites the valid value set just above, which leaves this field as the only one under
    // test.
    edit->setText(c.text);
    Named<QLineEdit>(d, "EdCaptTime")->setFocus();
    Named<QPushButton>(d, "ButtonDlgOK")->click();
    if (c.stored) {
      EXPECT_TRUE(messages_.empty());
      EXPECT_EQ(d->result(), QDialog::Accepted);
      const int value = c.field == Cigs   ? Settings.CigsPerDay
                        : c.field == Yens ? Settings.YensPerBox
                                          : Settings.BackAfter;
      EXPECT_EQ(value, *c.stored);
      EXPECT_EQ(Settings.StartTime, Encode(2020, 3, 4, 5, 6));
      // Shows that OK also applied the settings to the main window and did not merely store them.
      EXPECT_EQ(main_->Caption(), QStringLiteral("changed"));
      Reshow(d);
      continue;
    }
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, ConversionMessage(c.text));
    EXPECT_EQ(messages_[0].kind, 'e');
    EXPECT_EQ(messages_[0].caption, ApplicationTitle());
    EXPECT_EQ(Settings, before);
    EXPECT_NE(main_->Caption(), QStringLiteral("changed"));
    EXPECT_TRUE(d->isVisible());
    // The cover starts closed at its full height of 90 and is not opened in this test. A recovery
    // like that of a date error would have brought it to 0.
    EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 90);  // no recovery
    EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdCaptTime"));
  }
}

TEST_F(InputTest, CancelAfterARefusedOkStillStoresNothing) {
  TForm2* d = Open();
  const TSettings before = Settings;
  // Only the yen text is bad. The year is valid and -8 would be stored as 0, so a dialog that
  // stored field by field would leave traces in the record.
  SetTexts({{Named<QLineEdit>(d, "EdY"), QStringLiteral("2020")},
            {Named<QLineEdit>(d, "EdCigPerDay"), QStringLiteral("-8")},
            {Named<QLineEdit>(d, "EdYenPerBox"), QStringLiteral("lots")}});
  Named<QPushButton>(d, "ButtonDlgOK")->click();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, ConversionMessage(QStringLiteral("lots")));
  // The refused OK left the dialog open, so Cancel is pressed on the same dialog with the edits
  // still in it.
  QTest::mouseClick(Named<QPushButton>(d, "ButtonDlgCancel"), Qt::LeftButton);
  EXPECT_EQ(d->result(), QDialog::Rejected);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(Settings, before);
}

// --- Keys and buttons ------------------------------------------------------------------------

TEST_F(InputTest, EscapeAndEnterRunOkUnlessAnotherButtonTakesTheKey) {
  // DefaultsShown stands for a dialog that stays open with its title edit reset to the default
  // caption, whereas StaysOpen keeps the edited title.
  enum Expect { Ok, Cancelled, StaysOpen, DefaultsShown };
  const struct Case {
    const char* name;
    // A lookup and not a widget, because the table is built before any dialog exists and each row
    // opens a new one.
    QWidget* (*focus)(TForm2*);
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Expect expect;
    // clang-format off
  } cases[] = {
      {"Escape in an edit", [](TForm2* d) -> QWidget* { return Named<QLineEdit>(d, "EdCaptTitle"); },
       Qt::Key_Escape, Qt::NoModifier, Ok},
      {"Escape on the cancel button",
       [](TForm2* d) -> QWidget* { return Named<QPushButton>(d, "ButtonDlgCancel"); }, Qt::Key_Escape,
       Qt::NoModifier, Ok},
      {"Shift+Escape", [](TForm2* d) -> QWidget* { return Named<QLineEdit>(d, "EdCaptTitle"); },
       Qt::Key_Escape, Qt::ShiftModifier, StaysOpen},
      {"Ctrl+Escape", [](TForm2* d) -> QWidget* { return Named<QLineEdit>(d, "EdCaptTitle"); },
       Qt::Key_Escape, Qt::ControlModifier, StaysOpen},
      {"Alt+Escape", [](TForm2* d) -> QWidget* { return Named<QLineEdit>(d, "EdCaptTitle"); },
       Qt::Key_Escape, Qt::AltModifier, StaysOpen},
      {"Return in an edit", [](TForm2* d) -> QWidget* { return Named<QLineEdit>(d, "EdCaptTitle"); },
       Qt::Key_Return, Qt::NoModifier, Ok},
      {"keypad Enter in an edit", [](TForm2* d) -> QWidget* { return Named<QLineEdit>(d, "EdCaptLife"); },
       Qt::Key_Enter, Qt::KeypadModifier, Ok},
      {"Return on a check box", [](TForm2* d) -> QWidget* { return Named<QCheckBox>(d, "ChkBoxOnTop"); },
       Qt::Key_Return, Qt::NoModifier, Ok},
      {"Return on the OK button", [](TForm2* d) -> QWidget* { return Named<QPushButton>(d, "ButtonDlgOK"); },
       Qt::Key_Return, Qt::NoModifier, Ok},
      {"Return on the cancel button",
       [](TForm2* d) -> QWidget* { return Named<QPushButton>(d, "ButtonDlgCancel"); }, Qt::Key_Return,
       Qt::NoModifier, Cancelled},
      {"Return on the defaults button",
       [](TForm2* d) -> QWidget* { return Named<QPushButton>(d, "BtSetMaratDef"); }, Qt::Key_Return,
       Qt::NoModifier, DefaultsShown},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm2* d = Open();
    const TSettings before = Settings;
    // This edit is the tracer: it ends up in the record, is dropped, stays in the edit or is
    // replaced by the default, depending on what the key did.
    Named<QLineEdit>(d, "EdCaptTitle")->setText(QStringLiteral("edited"));
    c.focus(d)->setFocus();
    // Key() sends to whatever has the focus, so a control that did not take it would make the row
    // test something else.
    ASSERT_EQ(QApplication::focusWidget(), c.focus(d));
    Key(c.key, c.modifiers);
    switch (c.expect) {
      // Escape belongs here as well. It stores and applies like Return, even with the focus on the
      // cancel button; only Return on that button cancels.
      case Ok:
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(Captions(Settings).value(0), QStringLiteral("edited"));
        EXPECT_EQ(main_->Caption(), QStringLiteral("edited"));  // applied
        break;
      case Cancelled:
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(Settings, before);
        break;
      case StaysOpen:
      case DefaultsShown:
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(Settings, before);
        // Both outcomes leave the dialog open and the record untouched, so the title edit is what
        // tells them apart.
        EXPECT_EQ(
            Named<QLineEdit>(d, "EdCaptTitle")->text(),
            c.expect == StaysOpen ? QStringLiteral("edited") : QStringLiteral("禁煙カウンター"));
        break;
    }
    delete d;
    main_->ApplySettings();  // undo what an OK applied
    Settings = before;
  }
}

TEST_F(InputTest, CancelAndTheCloseBoxStoreNothing) {
  // Both ways out must act alike: rejected, nothing stored, nothing applied and no message.
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "cancel");
    TForm2* d = Open();
    const TSettings before = Settings;
    const QString shownTitle = main_->Caption();
    SetTexts({{Named<QLineEdit>(d, "EdCaptTitle"), QStringLiteral("discarded")},
              {Named<QLineEdit>(d, "EdY"), QStringLiteral("2020")}});
    // A check box and a radio group are changed besides the edits, so a control that wrote to the
    // record at once would be caught.
    Named<QCheckBox>(d, "ChkBoxOnTop")->toggle();
    Named<TRadioGroup>(d, "RadioGroupDefButton")->SetItemIndex(1);
    if (closeBox)
      d->close();
    else
      QTest::mouseClick(Named<QPushButton>(d, "ButtonDlgCancel"), Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(Settings, before);
    EXPECT_EQ(main_->Caption(), shownTitle);
    EXPECT_TRUE(messages_.empty());
    delete d;
  }
}

TEST_F(InputTest, ColonInTheHourEditMovesToTheMinutes) {
  TForm2* d = Open();
  Named<QLineEdit>(d, "EdH")->clear();
  // The minutes hold a value: the colon selects it, so the digits replace it.
  Named<QLineEdit>(d, "EdN")->setText(QStringLiteral("45"));
  Named<QLineEdit>(d, "EdH")->setFocus();
  // "1" and "2" fill the hour, and ":" moves on and selects the 45. Then "3" replaces it and "0"
  // is appended, which gives 30. The colon itself appears in neither edit.
  for (const char* ch : {"1", "2", ":", "3", "0"}) Type(QString::fromLatin1(ch));
  EXPECT_EQ(Named<QLineEdit>(d, "EdH")->text(), QStringLiteral("12"));
  EXPECT_EQ(Named<QLineEdit>(d, "EdN")->text(), QStringLiteral("30"));
  EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdN"));
  // Only the single-byte colon does it; elsewhere the colon is an ordinary character.
  Named<QLineEdit>(d, "EdH")->clear();
  Named<QLineEdit>(d, "EdH")->setFocus();
  Type(QStringLiteral("\uFF1A"));
  EXPECT_EQ(Named<QLineEdit>(d, "EdH")->text(), QStringLiteral("\uFF1A"));
  EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdH"));
  Named<QLineEdit>(d, "EdM")->clear();
  Named<QLineEdit>(d, "EdM")->setFocus();
  Type(QStringLiteral(":"));
  EXPECT_EQ(Named<QLineEdit>(d, "EdM")->text(), QStringLiteral(":"));
}

TEST_F(InputTest, NowButtonShowsTheOwnersTimeWithoutStoringIt) {
  // 2024-02-29 23:59:59.8: a leap day just before midnight; the seconds are not shown.
  TestOwner owner(45351.999998);
  // A start in another year than the clock's, so that 2024 in the edits can only come from the
  // button.
  owner.settings.StartTime = Encode(2001, 5, 6, 7, 8);
  owner.captions = {QStringLiteral("T"), QStringLiteral("a"), QStringLiteral("b"),
                    QStringLiteral("c"), QStringLiteral("d")};
  const TSettings before = owner.settings;
  // Declared after the owner and therefore destroyed before it. The owner is its parent widget and
  // would otherwise delete a child that lives on the stack.
  TForm2 d(owner);
  EXPECT_EQ(d.parentWidget(), &owner);
  ASSERT_EQ(Named<QLineEdit>(&d, "EdY")->text(), QStringLiteral("2001"));
  Named<QPushButton>(&d, "BtnNow")->click();
  const QStringList shown = {
      Named<QLineEdit>(&d, "EdY")->text(), Named<QLineEdit>(&d, "EdM")->text(),
      Named<QLineEdit>(&d, "EdD")->text(), Named<QLineEdit>(&d, "EdH")->text(),
      Named<QLineEdit>(&d, "EdN")->text()};
  // The time is a fraction of a second short of midnight. Rounding to the nearest minute would
  // show 1 March 0:00 instead.
  EXPECT_EQ(shown, (QStringList{"2024", "2", "29", "23", "59"}));
  EXPECT_EQ(owner.settings, before);
  EXPECT_EQ(owner.confirmations, 0);
}

// The dialog reads and writes its owner's record and tells only its owner, never the module's
// settings or main window.
TEST_F(InputTest, OkStoresIntoTheOwnersRecordAndConfirmsToItOnce) {
  TestOwner owner(kNow);
  owner.settings.CigsPerDay = 7;
  owner.settings.DefaultButton = "Conf";
  owner.captions = {QStringLiteral("T"), QStringLiteral("a"), QStringLiteral("b"),
                    QStringLiteral("c"), QStringLiteral("d")};
  // The dialog goes by the caption its owner shows, and this one has to select choice 1.
  owner.clipCaption = QStringLiteral("クリップ");
  // A copy of the shared record, compared at the end to show that neither dialog wrote to it.
  const TSettings module = Settings;
  {
    TForm2 d(owner);
    EXPECT_EQ(Named<QLineEdit>(&d, "EdCigPerDay")->text(), QStringLiteral("7"));
    EXPECT_EQ(Named<QLineEdit>(&d, "EdCaptLife")->text(), QStringLiteral("d"));
    EXPECT_EQ(Named<TRadioGroup>(&d, "RadioGroupClipBtnCapt")->ItemIndex(), 1);
    // The first dialog is cancelled, so the single confirmation counted at the end belongs to the
    // second one.
    Named<QPushButton>(&d, "ButtonDlgCancel")->click();
  }
  EXPECT_EQ(owner.confirmations, 0);
  {
    TForm2 d(owner);
    Named<QLineEdit>(&d, "EdCigPerDay")->setText(QStringLiteral("12"));
    Named<QPushButton>(&d, "ButtonDlgOK")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_EQ(owner.confirmations, 1);
  // Only the count was edited: the other stored values are no change of the user's.
  EXPECT_EQ(owner.changed, std::vector<SettingsField>{&TSettings::CigsPerDay});
  EXPECT_EQ(owner.settings.CigsPerDay, 12);
  // The clip choice and the captions are stored from what the dialog showed, yet they are not in
  // the list of changed fields above.
  EXPECT_EQ(owner.settings.ClipCapt, 1);
  EXPECT_EQ(Captions(owner.settings), (QStringList{"T", "a", "b", "c", "d"}));
  EXPECT_EQ(Settings, module);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(InputTest, DefaultsButtonFillsTheFiveCaptionsOnly) {
  TForm2* d = Open([](TSettings& s) {
    s.LabelCaptions = EncodeCaptions({"a", "b", "c", "d", "e"});
  });
  const TSettings before = Settings;
  // The defaults go into the edits alone. The record keeps a to e, because storing is left to OK.
  QTest::mouseClick(Named<QPushButton>(d, "BtSetMaratDef"), Qt::LeftButton);
  EXPECT_EQ(
      QStringList(
          {Named<QLineEdit>(d, "EdCaptTitle")->text(), Named<QLineEdit>(d, "EdCaptTime")->text(),
           Named<QLineEdit>(d, "EdCaptCig")->text(), Named<QLineEdit>(d, "EdCaptYen")->text(),
           Named<QLineEdit>(d, "EdCaptLife")->text()}),
      QStringList({QStringLiteral("禁煙カウンター"), QStringLiteral("禁煙継続時間"),
                   QStringLiteral("吸わなかった煙草"), QStringLiteral("浮いたタバコ代"),
                   QStringLiteral("延びた寿命")}));
  EXPECT_EQ(Settings, before);
  EXPECT_TRUE(d->isVisible());
}

TEST_F(InputTest, TaskBarBoxEnablesTheTimeBoxAndLeavesItsTick) {
  TForm2* d = Open([](TSettings& s) {
    s.TaskBarVisualize = false;
    s.TaskBarShowTime = true;
  });
  ASSERT_FALSE(Named<QCheckBox>(d, "ChkBoxShowTaskBarTime")->isEnabled());
  // Ticking the first box enables the second without touching its tick, which was set while the
  // box was disabled.
  QTest::mouseClick(Named<QCheckBox>(d, "ChkBoxShowTaskBarVis"), Qt::LeftButton);
  EXPECT_TRUE(Named<QCheckBox>(d, "ChkBoxShowTaskBarTime")->isEnabled());
  EXPECT_TRUE(Named<QCheckBox>(d, "ChkBoxShowTaskBarTime")->isChecked());
  QTest::mouseClick(Named<QCheckBox>(d, "ChkBoxShowTaskBarTime"), Qt::LeftButton);
  EXPECT_FALSE(Named<QCheckBox>(d, "ChkBoxShowTaskBarTime")->isChecked());
  // Disables the time box again after the user has cleared it, so OK must store it as cleared and
  // not bring back the old tick.
  QTest::mouseClick(Named<QCheckBox>(d, "ChkBoxShowTaskBarVis"), Qt::LeftButton);
  EXPECT_FALSE(Named<QCheckBox>(d, "ChkBoxShowTaskBarTime")->isEnabled());
  EXPECT_FALSE(Named<QCheckBox>(d, "ChkBoxShowTaskBarTime")->isChecked());
  // A disabled box is still stored as it is ticked.
  Named<QPushButton>(d, "ButtonDlgOK")->click();
  EXPECT_FALSE(Settings.TaskBarVisualize);
  EXPECT_FALSE(Settings.TaskBarShowTime);
}

TEST_F(InputTest, OddCaptionsComeBackFromTheSettingsFileAfterARestart) {
  // Chosen to strain a quoted, comma-separated list: quotes with a comma, outer blanks, a lone
  // comma, a pair of quotes and 3000 non-ASCII characters.
  const QStringList odd = {QStringLiteral("say \"hi\", then"), QStringLiteral("  spaced  "),
                           QStringLiteral(","), QStringLiteral("\"\""),
                           QString(3000, QChar(0x5E74))};
  TForm2* d = Open();
  SetTexts({{Named<QLineEdit>(d, "EdCaptTitle"), odd[0]},
            {Named<QLineEdit>(d, "EdCaptTime"), odd[1]},
            {Named<QLineEdit>(d, "EdCaptCig"), odd[2]},
            {Named<QLineEdit>(d, "EdCaptYen"), odd[3]},
            {Named<QLineEdit>(d, "EdCaptLife"), odd[4]}});
  Named<QPushButton>(d, "ButtonDlgOK")->click();
  ASSERT_TRUE(messages_.empty());
  // The first of three checks on the same captions: here the record, then the main window, and
  // last the file after a restart.
  EXPECT_EQ(Captions(Settings), odd);
  const QStringList shown = {main_->Caption(), main_->LabelCaption(1), main_->LabelCaption(2),
                             main_->LabelCaption(3), main_->LabelCaption(4)};
  EXPECT_EQ(shown, odd);

  // Closing the main window writes the file; a new start reads it back.
  delete d;
  main_->close();
  // Cleared before the window is destroyed, so the global pointer does not dangle until the new
  // window takes its place.
  Form1 = nullptr;
  main_.reset();
  // Back to plain defaults, so the odd captions can only return by being read from the file.
  Settings = TSettings{};
  main_ = std::make_unique<TForm1>((dir_.path() + QStringLiteral("/Zumbrelo.ini")).toStdString(),
                                   [] { return kNow; });
  Form1 = main_.get();
  EXPECT_EQ(Captions(Settings), odd);
  // Called without a change, so the dialog shows what the new main window took from the file.
  d = Open();
  EXPECT_EQ(
      QStringList(
          {Named<QLineEdit>(d, "EdCaptTitle")->text(), Named<QLineEdit>(d, "EdCaptTime")->text(),
           Named<QLineEdit>(d, "EdCaptCig")->text(), Named<QLineEdit>(d, "EdCaptYen")->text(),
           Named<QLineEdit>(d, "EdCaptLife")->text()}),
      odd);
}

}  // namespace
}  // namespace zumbrelo::dialogtest
