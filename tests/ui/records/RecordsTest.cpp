// SPDX-License-Identifier: GPL-3.0-or-later
// The windows of the body's recovery and of the history, a fresh start, the autostart switch
// and the about box, on the main window of a settings file of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTest>

#include "settings/ValueSyntax.h"
#include "tests/ui/Unit1Fixture.h"
#include "ui/desktop/TrayIcon.h"
#include "ui/records/AboutBox.h"
#include "ui/records/HealthWindow.h"
#include "ui/records/HistoryWindow.h"
#include "ui/shared/MessageBox.h"

namespace zumbrelo::mainwindowtest {
namespace {

// Three days and half an hour after the start: 20 minutes to 72 hours reached.
const TDateTime kThreeDaysOn = Elapsed(3, 0, 30, 0);

// Gives each test a main window whose questions and autostart folder are under the test's control.
// The ask hook stands in for the question box: it notes the text in asked_ and replies with
// answer_. XDG_CONFIG_HOME points into a temporary folder, so the autostart entry is written there
// and not in the user's own configuration. TearDown undoes both before the base fixture's own.
class Records : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    SetAskHook([this](const QString& text) {
      // The hook reads answer_ when a question comes, not when it is installed, so a test can
      // change the reply between two clicks.
      asked_ << text;
      return answer_;
    });
    ASSERT_TRUE(config_.isValid());
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv below, which may invalidate the pointer that getenv returned.
    if (old) oldConfig_ = old;
    hadConfig_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit().constData(), 1);
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture, so it must be gone before the fixture is.
    SetAskHook(nullptr);
    // A variable that was unset is removed again rather than left as an empty string, which is why
    // hadConfig_ is kept beside the old value.
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    MainWindowFixture::TearDown();
  }
  TForm1& Counting() {
    TForm1& form = Create(IniText().Set("Start", "45000"));
    TickAt(kThreeDaysOn);
    return form;
  }
  QString Entry() const {
    return config_.path() + QStringLiteral("/autostart/io.github.zumbrelo.Zumbrelo.desktop");
  }

  QStringList asked_;
  // Agrees to questions unless a test says otherwise.
  bool answer_ = true;
  // QTemporaryDir deletes the folder and what the test wrote in it when the fixture is destroyed.
  QTemporaryDir config_;
  std::string oldConfig_;
  bool hadConfig_ = false;
};

// Start 45000 is 2023/03/15 00:00, so the 72-hour step was reached on the 18th at 00:00. The next
// step begins at 14 days; less 3 days and 30 minutes, that leaves 10 days 23:30.
TEST_F(Records, HealthWindowShowsReachedStepsWithDatesAndTheTimeToGo) {
  TForm1& form = Counting();
  form.ShowHealth();
  HealthWindow* health = form.Health();
  ASSERT_NE(health, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(health));
  EXPECT_EQ(health->windowTitle(), QStringLiteral("健康の回復"));
  EXPECT_FALSE(health->isModal());
  QTableWidget* steps = health->Steps;
  ASSERT_EQ(steps->rowCount(), 11);
  EXPECT_EQ(steps->item(0, 0)->text(), QStringLiteral("20分"));
  EXPECT_EQ(steps->item(0, 2)->text(), QStringLiteral("2023/03/15 00:20 に達成"));
  EXPECT_EQ(steps->item(4, 0)->text(), QStringLiteral("72時間"));
  EXPECT_EQ(steps->item(4, 2)->text(), QStringLiteral("2023/03/18 00:00 に達成"));
  EXPECT_EQ(steps->item(5, 0)->text(), QStringLiteral("2～12週間"));
  EXPECT_EQ(steps->item(5, 2)->text(), QStringLiteral("あと 10日 23時間 30分"));
  EXPECT_EQ(steps->accessibleName(), QStringLiteral("健康の回復"));
  EXPECT_FALSE(health->LblSources->accessibleName().isEmpty());

  // It follows the counter while shown, and not once closed.
  TickAt(Elapsed(3, 0, 31, 1));
  // At 3 days 0:31:01 there are 10 days 23:28:59 left, and the seconds are dropped, not rounded up
  // to 29 minutes.
  EXPECT_EQ(steps->item(5, 2)->text(), QStringLiteral("あと 10日 23時間 28分"));
  QTest::keyClick(health, Qt::Key_Escape);
  EXPECT_FALSE(health->isVisible());
  TickAt(Elapsed(3, 0, 40, 2));
  // Had the closed window followed this tick, the text would say 19 minutes.
  EXPECT_EQ(steps->item(5, 2)->text(), QStringLiteral("あと 10日 23時間 28分"));
}

TEST_F(Records, TheTooltipNamesTheNextStep) {
  TForm1& form = Counting();
  EXPECT_TRUE(form.Tray()->Icon()->toolTip().endsWith(
      QStringLiteral("\n次は 2～12週間: あと 10日 23時間 30分")))
      << form.Tray()->Icon()->toolTip().toStdString();
}

// A refusal must leave both the settings in memory and the file's bytes as they were. Consent
// closes the old attempt at the clock's present moment, which is also the new start, so the two
// join without a gap.
TEST_F(Records, AFreshStartRecordsTheAttemptAndSavesAtOnce) {
  TForm1& form = Counting();
  answer_ = false;
  const std::string before = ReadIni();
  form.StartAfreshClick();
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_EQ(asked_[0], QStringLiteral("今の禁煙を記録に残して、今から数え直しますか？"));
  EXPECT_EQ(Settings.StartTime, 45000.0);
  EXPECT_EQ(ReadIni(), before);

  answer_ = true;
  form.StartAfreshClick();
  EXPECT_EQ(Settings.StartTime, kThreeDaysOn);
  ASSERT_EQ(Settings.History.size(), 1u);
  EXPECT_EQ(Settings.History[0].Start, 45000.0);
  const std::string file = ReadIni();
  EXPECT_NE(file.find("\r\nStart=" + FormatStart(kThreeDaysOn, '.') + "\r\n"), std::string::npos)
      << file;
  // A history line holds the attempt's start and end, parted by a semicolon.
  EXPECT_NE(file.find("[History]\r\n1=45000;" + FormatStart(kThreeDaysOn, '.') + "\r\n"),
            std::string::npos)
      << file;
  // The window counts from the new start at the next tick.
  TickAt(Elapsed(3, 1, 30, 1));
  // The new start is 3 days 0:30:00, so this tick at 3 days 1:30:01 is one hour and one second
  // into the new attempt.
  EXPECT_EQ(form.EdtPastH->text(), QStringLiteral("1"));
  EXPECT_EQ(form.EdtPastD->text(), QStringLiteral("0"));
}

TEST_F(Records, NoFreshStartWithoutAStartOrWithOneAhead) {
  TForm1& form = Create();  // no start
  form.ShowContextMenu(form.mapToGlobal(QPoint(5, 5)), false);
  EXPECT_FALSE(form.MenuRestart->isEnabled());
  form.ContextMenu->close();
  // Called directly, past the disabled menu item: the handler itself must also refuse, without
  // asking anything.
  form.StartAfreshClick();
  EXPECT_TRUE(asked_.isEmpty());

  // 45010 lies almost seven days after the tick at 3 days 0:30.
  TForm1& ahead = Create(IniText().Set("Start", "45010"));
  TickAt(kThreeDaysOn);
  ahead.ShowContextMenu(ahead.mapToGlobal(QPoint(5, 5)), false);
  EXPECT_FALSE(ahead.MenuRestart->isEnabled());
  ahead.ContextMenu->close();
  TForm1& counting = Counting();
  counting.ShowContextMenu(counting.mapToGlobal(QPoint(5, 5)), false);
  EXPECT_TRUE(counting.MenuRestart->isEnabled());  // positive control
  counting.ContextMenu->close();
}

// The stored attempts last 10 and 100.5 days and the current one 3 days 0:30, which together make
// 113 days 12:30. Row 0 is the current attempt, then the stored ones by falling start: 44500 in
// row 1, 44000 in row 2. Months are calendar months: from 2021/10/31 three of them reach 01/31,
// and 8.5 days more the end at 44600.5.
TEST_F(Records, HistoryListsNewestFirstAndDeletesAfterTheQuestion) {
  IniText ini;
  ini.Set("Start", "45000");
  std::string bytes = ini.Bytes() + "[History]\r\n1=44000;44010\r\n2=44500;44600.5\r\n\r\n";
  {
    // Binary mode keeps the CRLF line ends as given, and the block closes the stream so that the
    // bytes are in the file before the window reads it.
    std::ofstream out(IniPath(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  TForm1& form = CreateOn(IniPath());
  TickAt(kThreeDaysOn);
  form.ShowHistory();
  HistoryWindow* history = form.History();
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(history->windowTitle(), QStringLiteral("禁煙の記録"));
  QTableWidget* table = history->Attempts;
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("継続中"));
  EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("3日 0時間 30分"));
  EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("2021/10/31 00:00"));  // 44500
  EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("3か月 8日 12時間 0分"));
  EXPECT_EQ(table->item(2, 3)->text(), QStringLiteral("200.0000本"));  // 10 days of 20
  EXPECT_EQ(table->item(2, 4)->text(), QStringLiteral("2800.000円"));
  EXPECT_EQ(history->LblCount->text(), QStringLiteral("記録の数: 3回"));
  EXPECT_EQ(history->LblTotal->text(), QStringLiteral("禁煙した時間の合計: 113日 12時間 30分"));
  EXPECT_EQ(history->LblLongest->text(), QStringLiteral("最長の記録: 3か月 8日 12時間 0分"));
  EXPECT_EQ(history->LblTotal->accessibleName(), history->LblTotal->text());
  EXPECT_EQ(table->accessibleName(), QStringLiteral("禁煙の記録"));

  // The current attempt follows the counter while the window is shown.
  history->show();
  TickAt(Elapsed(3, 1, 31, 1));
  EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("3日 1時間 31分"));
  EXPECT_EQ(history->LblTotal->text(), QStringLiteral("禁煙した時間の合計: 113日 13時間 31分"));
  // The current attempt cannot be deleted.
  table->selectRow(0);
  EXPECT_FALSE(history->BtnDelete->isEnabled());
  // Row 2 is the attempt from 44000, which is the first in the file: the table's order is the
  // reverse of the stored one.
  table->selectRow(2);
  ASSERT_TRUE(history->BtnDelete->isEnabled());
  answer_ = false;
  QTest::mouseClick(history->BtnDelete, Qt::LeftButton);
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_EQ(asked_[0], QStringLiteral("この記録を削除しますか？"));
  EXPECT_EQ(Settings.History.size(), 2u);
  answer_ = true;
  QTest::mouseClick(history->BtnDelete, Qt::LeftButton);
  ASSERT_EQ(Settings.History.size(), 1u);
  EXPECT_EQ(Settings.History[0].Start, 44500.0);
  EXPECT_EQ(table->rowCount(), 2);
  // The remaining attempt keeps its key 2; keys are not numbered anew after a deletion.
  EXPECT_NE(ReadIni().find("[History]\r\n2=44500;44600.5\r\n\r\n"), std::string::npos) << ReadIni();
  history->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(history));
  QTest::keyClick(history, Qt::Key_Escape);
  EXPECT_FALSE(history->isVisible());
}

// The handler is called directly with the wanted state, without triggering the menu item, so the
// tick seen in the reopened menu is set by the window and not by QAction's own toggling.
TEST_F(Records, TheAutostartSwitchWritesAndRemovesTheEntry) {
  TForm1& form = Counting();
  form.AutostartClick(true);
  ASSERT_TRUE(QFile::exists(Entry()));
  QFile file(Entry());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  // The test program is no installed copy: Exec names it and its file.
  EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"") + QCoreApplication::applicationFilePath() +
                            QStringLiteral("\" --settings \"") + QString::fromStdString(IniPath()) +
                            QStringLiteral("\"\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Name[ja]=禁煙カウンター")));
  form.ShowContextMenu(form.mapToGlobal(QPoint(5, 5)), false);
  EXPECT_TRUE(form.MenuAutostart->isChecked());
  form.ContextMenu->close();
  form.AutostartClick(false);
  EXPECT_FALSE(QFile::exists(Entry()));
  form.ShowContextMenu(form.mapToGlobal(QPoint(5, 5)), false);
  EXPECT_FALSE(form.MenuAutostart->isChecked());
  form.ContextMenu->close();
  // Neither writing nor removing the entry may bring up a message.
  EXPECT_TRUE(messages_.empty());
}

TEST_F(Records, AnAutostartFolderThatCannotBeMadeIsSaidAndStaysUnticked) {
  TForm1& form = Counting();
  // A file where the folder would be: no one, root included, can make the folder.
  { std::ofstream blocker((config_.path() + QStringLiteral("/autostart")).toStdString()); }
  form.AutostartClick(true);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(
      messages_[0].text.startsWith(QStringLiteral("ログイン時の起動を設定できませんでした。")));
  EXPECT_EQ(messages_[0].kind, 'e');
  // The menu must show what is really set up, not what was asked for: after the failure it opens
  // without the tick.
  form.ShowContextMenu(form.mapToGlobal(QPoint(5, 5)), false);
  EXPECT_FALSE(form.MenuAutostart->isChecked());
  form.ContextMenu->close();
}

TEST_F(Records, TheAboutBoxNamesVersionLicenceAndSources) {
  const QString text = AboutText(QStringLiteral("1.2.3"));
  EXPECT_TRUE(text.startsWith(QStringLiteral("Zumbrelo\nバージョン 1.2.3\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("GPL-3.0-or-later")));
  EXPECT_TRUE(text.contains(QStringLiteral("無保証")));
  EXPECT_TRUE(text.contains(QStringLiteral("WHO")));
  EXPECT_TRUE(text.contains(QStringLiteral("NHS")));
}

// One second short of a day there is no key in the file at all. Reaching the day writes 0, so 0
// stands for a milestone already told and must not be read as none. The save comes with the tick,
// not only on closing.
TEST_F(Records, TheLastMilestoneIsRememberedOnceAnnounced) {
  Create(IniText().Set("Start", "45000"));
  TickAt(Elapsed(0, 23, 59, 59));
  EXPECT_EQ(ReadIni().find("LastMilestone"), std::string::npos);
  TickAt(Elapsed(1, 0, 0, 0));
  EXPECT_EQ(Settings.LastMilestone, 0);
  EXPECT_NE(ReadIni().find("\r\nLastMilestone=0\r\n"), std::string::npos) << ReadIni();
}

// While the dialog is open, the running program may add to the settings. The dialog's copy then
// holds an older history and milestone, so only the fields named in the list passed to
// DialogConfirmed may be taken from it.
TEST_F(Records, TheDialogsCopyNeverTakesBackTheHistoryOrTheMilestone) {
  TForm1& form = Counting();
  const TSettings opened = Settings;  // as the dialog took it
  Settings.History.push_back({44000.0, 44010.0});
  Settings.LastMilestone = 1;  // told while the dialog stood open
  TSettings confirmed = opened;
  confirmed.CigsPerDay = 30;
  form.DialogConfirmed(confirmed, {&TSettings::CigsPerDay});
  EXPECT_EQ(Settings.CigsPerDay, 30);
  EXPECT_EQ(Settings.History.size(), 1u);
  EXPECT_EQ(Settings.LastMilestone, 1);
}

TEST_F(Records, AThousandsOfAttemptsHistoryFills) {
  TForm1& form = Counting();
  // Half-day attempts starting on 5000 successive days, 40000 to 44999, all ended before the
  // current start at 45000. The newest, 44999, is 2023/03/14 and comes right below the current
  // attempt, which makes 5001 rows.
  for (int i = 0; i < 5000; ++i) Settings.History.push_back({40000.0 + i, 40000.5 + i});
  form.ShowHistory();
  EXPECT_EQ(form.History()->Attempts->rowCount(), 5001);
  EXPECT_EQ(form.History()->Attempts->item(1, 0)->text(), QStringLiteral("2023/03/14 00:00"));
  EXPECT_EQ(form.History()->LblCount->text(), QStringLiteral("記録の数: 5001回"));
}

}  // namespace
}  // namespace zumbrelo::mainwindowtest
