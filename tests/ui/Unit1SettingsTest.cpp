// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, ApplySettings, the settings button and the close of the main window.

#include <filesystem>
#include <fstream>
#include <iterator>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

#include "settings/CaptionList.h"
#include "tests/ui/Unit1Fixture.h"
#include "ui/shared/AppTitle.h"
#include "ui/shared/MessageBox.h"

namespace zumbrelo::mainwindowtest {
namespace {

// Index 0 is the title, and 1 to 4 match the numbers that LabelCaption() takes.
const QString kDesignedCaptions[5] = {
    QStringLiteral("禁煙カウンター"), QStringLiteral("禁煙継続時間"),
    QStringLiteral("吸わなかった煙草"), QStringLiteral("浮いたタバコ代"),
    QStringLiteral("延びた寿命")};

// Collects what the form shows in the order of kDesignedCaptions, so that one list comparison
// covers the title and the four labels.
QStringList ShownCaptions(const TForm1& form) {
  return {form.Caption(), form.LabelCaption(1), form.LabelCaption(2), form.LabelCaption(3),
          form.LabelCaption(4)};
}

using MainWindowSettings = MainWindowFixture;

TEST_F(MainWindowSettings, FirstStartCreatesTheFileAppliesItAndSaysSo) {
  TForm1& form = CreateOn(IniPath());
  // An ASSERT rather than an EXPECT, because the next lines index messages_[0], which must not be
  // touched when the list is empty.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].kind, 'i');
  EXPECT_EQ(messages_[0].caption, QStringLiteral("Zumbrelo"));
  EXPECT_EQ(messages_[0].text, QStringLiteral("設定ファイル ") + QString::fromStdString(IniPath()) +
                                   QStringLiteral(" を作成しました。"));
  EXPECT_EQ(ReadIni(), DefaultSettingsText());
  Show();
  // The designed client area at the stored outer position, whatever the frame.
  EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(200, 100));
  // size() leaves the window frame out while frameGeometry() includes it, so the position is
  // tested on the outside and the size on the inside.
  EXPECT_EQ(form.size(), QSize(338, 83));
  EXPECT_EQ(form.windowTitle(), kDesignedCaptions[0]);
  EXPECT_EQ(ApplicationTitle(), kDesignedCaptions[0]);
  EXPECT_EQ(form.ClipButtonCaption(), QStringLiteral("ｸﾘｯﾌﾟ"));
  EXPECT_TRUE(Settings.CopyToBBS);
  EXPECT_EQ(Tick.LastSecond, 60);
}

// Inside a quoted item a doubled quote stands for one quote and a comma does not split. The value
// below therefore holds exactly five items: Title "A", an empty one, Cigs, many as a single item,
// Yen and the long Japanese text.
TEST_F(MainWindowSettings, CaptionsGoToTitleCaptionAndLabels) {
  TForm1& form = Create(IniText().Set(
      "LabelCaptions",
      "\"Title \"\"A\"\"\",\"\",\"Cigs, many\",\"Yen\",\"とても長い寿命のラベルです\""));
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(form.Caption(), QStringLiteral("Title \"A\""));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Title \"A\""));
  EXPECT_EQ(form.windowIconText(), QStringLiteral("Title \"A\""));
  // An empty item counts as one of the five and blanks its label; the designed text does not come
  // back in its place.
  EXPECT_EQ(form.LabelCaption(1), QString());
  EXPECT_EQ(form.LabelCaption(2), QStringLiteral("Cigs, many"));
  EXPECT_EQ(form.LabelCaption(3), QStringLiteral("Yen"));
  EXPECT_EQ(form.LabelCaption(4), QStringLiteral("とても長い寿命のラベルです"));
  // A caption longer than the designed label widens it rather than being cut.
  EXPECT_GE(form.LblLongerLife->width(),
            form.LblLongerLife->fontMetrics().horizontalAdvance(form.LabelCaption(4)));
}

// Qt treats [*] in a window title as the place of the modified mark and [*][*] as an escaped
// literal one. Passed on unchanged, "a[*]b" would reach the screen as "ab" and "[*][*]" as "[*]".
// The unfinished "[*" is no placeholder and has to come through untouched.
TEST_F(MainWindowSettings, ATitleWithQtsModifiedMarkShowsItLiterally) {
  for (const char* title : {"a[*]b", "[*][*]", "[*"}) {
    SCOPED_TRACE(title);
    TForm1& form = Create(
        IniText().Set("LabelCaptions", std::string("\"") + title + "\",\"x\",\"y\",\"z\",\"w\""));
    // The window has to be shown first: windowHandle() below is null until the native window
    // exists.
    Show();
    EXPECT_EQ(form.Caption(), QString::fromUtf8(title));
    EXPECT_EQ(ApplicationTitle(), QString::fromUtf8(title));
    // What the window system gets.
    EXPECT_EQ(form.windowHandle()->title(), QString::fromUtf8(title));
  }
}

// The caption count is checked before anything else takes effect. Each setting changed below
// differs from what the form shows, so a partial application would be visible in one of the later
// expectations.
TEST_F(MainWindowSettings, AWrongNumberOfCaptionsIsReportedAndNothingIsApplied) {
  struct Case {
    const char* value;
    const char* message;
  } const cases[] = {
      {"\"a\",\"b\",\"c\",\"d\"",
       "読み込まれた「ラベルのキャプション」の個数(4)が正しくありませんでした。"},
      {"\"a\",\"b\",\"c\",\"d\",\"e\",\"f\"",
       "読み込まれた「ラベルのキャプション」の個数(6)が正しくありませんでした。"},
      {"", "読み込まれた「ラベルのキャプション」の個数(0)が正しくありませんでした。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TForm1& form = Create();
    Show();
    // Drops anything reported while the form was created, so that the single message expected
    // below belongs to the ApplySettings() call.
    messages_.clear();
    // The settings hold their captions as CP932 bytes, whereas the form and the messages work with
    // QString.
    Settings.LabelCaptions = Utf8ToCp932(c.value);
    Settings.DefaultButton = "Clip";
    Settings.ClipCapt = 1;
    Settings.StayOnTop = true;
    Settings.TitleBarSmall = true;
    Settings.TaskBarVisualize = false;
    form.ApplySettings();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(messages_[0].kind, 'e');
    EXPECT_EQ(messages_[0].caption, QStringLiteral("Zumbrelo"));
    EXPECT_EQ(ShownCaptions(form),
              QStringList(std::begin(kDesignedCaptions), std::end(kDesignedCaptions)));
    EXPECT_EQ(form.windowTitle(), kDesignedCaptions[0]);
    EXPECT_TRUE(form.BtnGoConf->isDefault());
    EXPECT_FALSE(form.BtnClip->isDefault());
    // A ClipCapt of 1 would have given the full-width caption, so the half-width one shows that
    // this setting was held back as well.
    EXPECT_EQ(form.ClipButtonCaption(), QStringLiteral("ｸﾘｯﾌﾟ"));
    EXPECT_FALSE(form.StayOnTop());
    EXPECT_FALSE(form.TitleBarSmall());
    EXPECT_TRUE(form.TaskBarVisible());
  }
}

// Two paths read the settings at start-up. ApplySettings() gives up on the four captions and
// changes neither the styles nor the default button, while the focus is chosen when the window is
// shown and still follows the Default entry.
TEST_F(MainWindowSettings, AtStartUpWrongCaptionsKeepTheDesignButFocusFollowsTheSetting) {
  TForm1& form = Create(IniText()
                            .Set("LabelCaptions", "\"only\",\"four\",\"captions\",\"here\"")
                            .Set("Default", "Clip")
                            .Set("StayOnTop", "1")
                            .Set("TaskBarVisualize", "0"));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(
      messages_[0].text,
      QStringLiteral("読み込まれた「ラベルのキャプション」の個数(4)が正しくありませんでした。"));
  Show();
  // The window title and Caption() differ here: the designed caption reaches the title bar only
  // when the settings are applied successfully.
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Zumbrelo"));
  EXPECT_EQ(form.Caption(), kDesignedCaptions[0]);
  EXPECT_TRUE(form.BtnGoConf->isDefault());
  EXPECT_FALSE(form.StayOnTop());
  EXPECT_TRUE(form.TaskBarVisible());
  // This is the designed text of the button. The half-width form appears only after ClipCapt 0 has
  // been applied, which did not happen here.
  EXPECT_EQ(form.ClipButtonCaption(), QStringLiteral("クリップ"));
  form.activateWindow();
  // QApplication::focusWidget() reports nothing for a window that is not active, so the focus can
  // be checked only after this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_EQ(QApplication::focusWidget(), form.BtnClip);
}

// 0 selects the half-width caption and 1 the full-width one; other values leave the button as it
// is. Thus 0 then 2 stays half-width, 1 then -1 stays full-width, and 7 from the start keeps the
// designed full-width text.
TEST_F(MainWindowSettings, ClipCaptionFollowsClipCaptZeroAndOneOnly) {
  struct Case {
    const char* atStart;
    int applied;
    const char* caption;
  } const cases[] = {
      {"0", 1, "クリップ"}, {"1", 0, "ｸﾘｯﾌﾟ"},     {"0", 2, "ｸﾘｯﾌﾟ"},
      {"1", 2, "クリップ"}, {"1", -1, "クリップ"}, {"7", 7, "クリップ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.atStart) + " then " + std::to_string(c.applied));
    TForm1& form = Create(IniText().Set("ClipCapt", c.atStart));
    Settings.ClipCapt = c.applied;
    form.ApplySettings();
    EXPECT_EQ(form.ClipButtonCaption(), QString::fromUtf8(c.caption));
  }
}

TEST_F(MainWindowSettings, WindowStylesFollowTheSettingsAndComeBackShownAtTheSamePlace) {
  TForm1& form = Create(IniText().Set("X", "150").Set("Y", "90").Set("H", "120"));
  Show();
  struct Step {
    bool onTop, small, taskBar;
  } const steps[] = {
      {true, false, true},   {true, true, false},  {false, true, true},
      {false, false, false}, {false, false, true},
  };
  // These hold the styles of the previous step, starting with neither set. Steps one to four each
  // change at least one of them; the fifth changes only the task-bar state, from (0,0,0) to
  // (0,0,1), and so is the one that must not re-create the window.
  bool onTop = false, small = false;
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.onTop) + std::to_string(s.small) + std::to_string(s.taskBar));
    Settings.StayOnTop = s.onTop;
    Settings.TitleBarSmall = s.small;
    Settings.TaskBarVisualize = s.taskBar;
    Settings.DefaultButton = "Clip";
    // The focus starts on the button that is not the default, so finding it on BtnClip afterwards
    // can only come from the window being shown again.
    form.BtnGoConf->setFocus();
    form.ApplySettings();
    // A style change re-creates the window and FormShow focuses the default button again; the
    // task-bar state alone leaves the focus where it was.
    const bool restyled = s.onTop != onTop || s.small != small;
    onTop = s.onTop;
    small = s.small;
    // Asks the form for its own focus child, which, unlike QApplication::focusWidget(), does not
    // depend on the window being active.
    EXPECT_EQ(form.focusWidget(), restyled ? form.BtnClip : form.BtnGoConf);
    EXPECT_TRUE(form.BtnClip->isDefault());
    EXPECT_FALSE(form.BtnGoConf->isDefault());
    EXPECT_EQ(form.StayOnTop(), s.onTop);
    EXPECT_EQ(form.TitleBarSmall(), s.small);
    EXPECT_EQ(form.TaskBarVisible(), s.taskBar);
    // No tool window: that would take the task-bar entry away.
    EXPECT_NE(form.windowType(), Qt::Tool);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.frameGeometry(), QRect(150, 90, 346, 120));
  }
}

TEST_F(MainWindowSettings, AnUnwritableSettingsFileAtStartUpIsShownAndTheWindowStillComesUp) {
  // A path below a regular file can be created by nobody, root included.
  const std::string blocker = (dir_.path() + QStringLiteral("/file")).toStdString();
  { std::ofstream(blocker) << "x"; }
  // The parent of this path is a regular file, so the settings file can be neither read nor
  // created.
  TForm1& form = CreateOn(blocker + "/Zumbrelo.ini");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].kind, 'e');
  EXPECT_EQ(messages_[0].caption, QStringLiteral("Zumbrelo"));
  EXPECT_TRUE(messages_[0].text.startsWith(QString::fromStdString(blocker)));
  EXPECT_TRUE(messages_[0].text.endsWith(QLatin1Char('.')));
  // ApplySettings was skipped: the designed window, with the settings still all zero.
  EXPECT_EQ(Settings, TSettings{});
  EXPECT_EQ(form.Caption(), kDesignedCaptions[0]);
  Show();
  EXPECT_TRUE(form.isVisible());
  // With X and Y still zero in Settings, this position must come from the design.
  EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(200, 100));
  EXPECT_EQ(form.size(), QSize(338, 83));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Zumbrelo"));
}

// The test is a plain comparison with '.', not a check for punctuation. '-' sorts just before the
// period, so "code -" stays as it is; '/' sorts just after it, so "x/" becomes "x/."; kana sort
// far above it and get one too. A text already ending in a period gets no second one, and an empty
// text stays empty.
TEST_F(MainWindowSettings, DefaultErrorTextEndsWithAPeriodWhenItsLastCharacterSortsAfterIt) {
  struct Case {
    const char* in;
    const char* out;
  } const cases[] = {{"failed", "failed."}, {"failed.", "failed."}, {"code -", "code -"}, {"", ""},
                     {"終わり", "終わり."}, {"x/", "x/."}};
  for (const Case& c : cases)
    EXPECT_EQ(DefaultErrorText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(MainWindowSettings, GuardedShowsTheErrorWithTheCurrentTitleAndGoesOn) {
  // A title unlike the usual one shows that the message takes its caption from the title in force
  // when the error is shown.
  SetApplicationTitle(QStringLiteral("１３：２０"));
  // The exception must not leave Guarded(): it comes back as false. The error carries CP932 bytes,
  // which are decoded for display and given the closing period.
  const bool ok = Guarded([] { throw SettingsError(Utf8ToCp932("/x/y: 読めません")); });
  EXPECT_FALSE(ok);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, QStringLiteral("/x/y: 読めません."));
  EXPECT_EQ(messages_[0].caption, QStringLiteral("１３：２０"));
  EXPECT_EQ(messages_[0].kind, 'e');
}

// --- Close ---

TEST_F(MainWindowSettings, CloseSavesTheSettingsWithTheOuterBounds) {
  TForm1& form = Create();
  Show();
  form.SetOuterBounds({250, 120, 300, 100});
  // Changed in memory only; it can reach the file no other way than through the save on close.
  Settings.CigsPerDay = 33;
  QSignalSpy closed(&form, &TForm1::Closed);
  EXPECT_TRUE(form.close());
  EXPECT_EQ(closed.count(), 1);
  const std::string ini = ReadIni();
  // The line breaks on both sides force a match of the whole line: X=2500 would not pass for
  // X=250, nor would a longer key that merely ends in X.
  for (const char* line : {"\r\nX=250\r\n", "\r\nY=120\r\n", "\r\nW=300\r\n", "\r\nH=100\r\n",
                           "\r\nCigsPerDay=33\r\n"})
    EXPECT_NE(ini.find(line), std::string::npos) << line;
}

TEST_F(MainWindowSettings, AnErrorEscapingTheSaveKeepsTheWindowOpenUntilTheNextClose) {
  // A settings file one folder down, so the folder can be swapped for a regular file: the path
  // then cannot even be examined (ENOTDIR), which the save does not handle itself.
  const std::filesystem::path sub = std::filesystem::path(dir_.path().toStdString()) / "sub";
  std::filesystem::create_directory(sub);
  const std::string ini = (sub / "Zumbrelo.ini").string();
  {
    std::ofstream out(ini, std::ios::binary);
    out << IniText().Bytes();
  }
  TForm1& form = CreateOn(ini);
  Show();
  ASSERT_TRUE(messages_.empty());
  // The folder goes together with the settings file in it, and a regular file takes its name. The
  // form keeps the old path, which now leads through that file.
  std::filesystem::remove_all(sub);
  { std::ofstream blocker(sub, std::ios::binary); }
  QSignalSpy closed(&form, &TForm1::Closed);
  // A false result means the close event was refused, so Closed must not have been emitted and the
  // window has to stay usable.
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(closed.count(), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].kind, 'e');
  EXPECT_EQ(messages_[0].caption, form.windowTitle());
  // A later close request tries the save again.
  std::filesystem::remove(sub);
  // The folder comes back empty, so the section found at the end of the test must have been
  // written by the second close.
  std::filesystem::create_directory(sub);
  EXPECT_TRUE(form.close());
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(messages_.size(), 1u);
  std::ifstream in(ini, std::ios::binary);
  const std::string saved(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(saved.find("[MainWindow]"), std::string::npos);
}

// Unlike the error in the test above, this failure is handled by the save itself: it reports a
// fixed text and lets the close go on. Closing therefore succeeds although nothing was saved.
TEST_F(MainWindowSettings, ADirectoryInPlaceOfTheFileFailsTheSaveAndTheWindowStillCloses) {
  TForm1& form = Create();
  Show();
  form.SettingsConfirmed({});  // as after OK in the settings dialog
  messages_.clear();
  std::filesystem::remove(IniPath());
  std::filesystem::create_directory(IniPath());
  QSignalSpy closed(&form, &TForm1::Closed);
  EXPECT_TRUE(form.close());
  EXPECT_EQ(closed.count(), 1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, QStringLiteral("設定を保存できませんでした。"));
  EXPECT_EQ(messages_[0].kind, 'e');
  // The failed save must leave the directory alone, not replace it with a file.
  EXPECT_TRUE(std::filesystem::is_directory(IniPath()));
}

// --- The settings button ---

TEST_F(MainWindowSettings, SettingsDialogDropsTopmostOnlyWithoutTaskBarAndAlwaysRestoresIt) {
  // Topmost is dropped for the time of the dialog only in the first row, where the window is on
  // top and has no task-bar entry. The other rows keep the state they started with.
  struct Case {
    const char *onTop, *taskBar;
    bool topmostDuringDialog;
    bool topmostAfter;
  } const cases[] = {
      {"1", "0", false, true},
      {"1", "1", true, true},
      {"0", "0", false, false},
      {"0", "1", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.onTop) + c.taskBar);
    TForm1& form = Create(IniText().Set("StayOnTop", c.onTop).Set("TaskBarVisualize", c.taskBar));
    Show();
    bool seen = false, topmostDuring = false;
    // QPointer turns null when the dialog is destroyed, which lets the checks after the call
    // detect its deletion without touching it.
    QPointer<TForm2> dialog;
    // The dialog runs its own loop: look at the window from inside it, then cancel.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // The timer is started before the dialog exists, so early ticks may find no dialog or one
      // not yet shown.
      if (!Form2 || !Form2->isVisible()) return;
      seen = true;
      dialog = Form2;
      topmostDuring = form.StayOnTop();
      EXPECT_TRUE(form.isVisible());
      Form2->reject();
    });
    poll.start();
    // Returns only after the dialog has been closed, so the locals captured by reference outlive
    // every tick that uses them.
    form.BtnGoConfClick();
    poll.stop();
    // Guards the checks below: had the dialog never appeared, the pointer would be null and
    // topmostDuring false without proving anything.
    EXPECT_TRUE(seen);
    EXPECT_EQ(topmostDuring, c.topmostDuringDialog);
    EXPECT_EQ(form.StayOnTop(), c.topmostAfter);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(Form2, nullptr);
    EXPECT_TRUE(form.isVisible());
  }
}

}  // namespace
}  // namespace zumbrelo::mainwindowtest
