// SPDX-License-Identifier: GPL-3.0-or-later
// The context menu of the main window (ui/MainMenu): the clicks and keys that open it, its
// items, and the notification switch it holds.

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include "tests/ui/Unit1Fixture.h"

namespace zumbrelo::mainwindowtest {
namespace {

using MainWindowMenu = MainWindowFixture;

// A right click as the window system delivers it: to the widget under the cursor, travelling up
// through the parents as far as they let it.
void RightClick(QWidget* widget) {
  const QPoint at = widget->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &event);
}

// Whatever popup menu is open now other than the window's own.
QMenu* OtherMenu(const TForm1& form) {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu != form.ContextMenu ? menu : nullptr;
}

void ClosePopups() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

TEST_F(MainWindowMenu, RightClickOutsideTheEditsOpensTheWindowsMenu) {
  TForm1& form = Create();
  Show();
  const QList<QWidget*> outside = {&form,           form.Panel1,  form.LblByeTimes,
                                   form.Label6,     form.Label7,  form.LblLongerLife,
                                   form.BtnGoConf,  form.BtnClip, form.Progress1D,
                                   form.Progress3Ds};
  for (QWidget* w : outside) {
    SCOPED_TRACE(w->objectName().toStdString());
    RightClick(w);
    EXPECT_TRUE(form.ContextMenu->isVisible());
    ClosePopups();
  }
  // An edit keeps its own menu.
  for (QLineEdit* edit : {form.EdtPastY, form.EdtPastS, form.EdtFreeCigs, form.EdtLifeL}) {
    SCOPED_TRACE(edit->objectName().toStdString());
    RightClick(edit);
    EXPECT_FALSE(form.ContextMenu->isVisible());
    EXPECT_NE(OtherMenu(form), nullptr);
    ClosePopups();
  }
}

TEST_F(MainWindowMenu, MenuKeyAndShiftF10OpenItWithTheFirstItemActive) {
  TForm1& form = Create();
  Show();
  struct KeyCase {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool opens;
  };
  const KeyCase cases[] = {
      {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, true},
      {"Menu", Qt::Key_Menu, Qt::NoModifier, true},
      {"F10 alone", Qt::Key_F10, Qt::NoModifier, false},
      {"Ctrl+Shift+F10", Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    form.BtnGoConf->setFocus();
    QTest::keyClick(form.BtnGoConf, c.key, c.modifiers);
    EXPECT_EQ(form.ContextMenu->isVisible(), c.opens);
    if (c.opens) {
      EXPECT_EQ(form.ContextMenu->activeAction(), form.MenuSettings);
    }
    ClosePopups();
  }
  // With the focus in an edit, Shift+F10 opens the edit's own menu.
  form.EdtFreeYens->setFocus();
  QTest::keyClick(form.EdtFreeYens, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_FALSE(form.ContextMenu->isVisible());
  EXPECT_NE(OtherMenu(form), nullptr);
  ClosePopups();
}

TEST_F(MainWindowMenu, ItemsAndTheNotificationSwitchStoredOnClose) {
  TForm1& form = Create();
  Show();
  QStringList texts;
  for (QAction* action : form.ContextMenu->actions())
    if (!action->isSeparator()) texts << action->text();
  EXPECT_EQ(texts,
            (QStringList{QStringLiteral("設定(&S)"), QStringLiteral("クリップボードにコピー(&C)"),
                         QStringLiteral("節目を通知する(&M)"), QStringLiteral("健康の回復(&H)"),
                         QStringLiteral("禁煙の記録(&R)"), QStringLiteral("禁煙をやり直す(&N)"),
                         QStringLiteral("ログイン時に起動する(&L)"),
                         QStringLiteral("バージョン情報(&A)"), QStringLiteral("終了(&X)")}));
  EXPECT_TRUE(form.MenuNotify->isCheckable());

  EXPECT_TRUE(Settings.NotifyMilestones);  // the default file has no such key
  form.ShowContextMenu(form.mapToGlobal(QPoint(10, 10)), false);
  EXPECT_TRUE(form.MenuNotify->isChecked());
  form.MenuNotify->trigger();
  QCoreApplication::processEvents();  // the switch is applied once the menu's handling is done
  EXPECT_FALSE(Settings.NotifyMilestones);
  ClosePopups();

  // The switch reaches the file at once, and 終了 closes the window, which saves it again.
  const std::string ending =
      "[ClipBoard]\r\nCopyToBBS=1\r\nExitProgram=0\r\n\r\n"
      "[Notifications]\r\nNotifyMilestones=0\r\n\r\n";
  const auto fileEndsWithTheSwitch = [&] {
    const std::string file = ReadIni();
    return file.size() >= ending.size() && file.substr(file.size() - ending.size()) == ending;
  };
  EXPECT_TRUE(fileEndsWithTheSwitch());
  QSignalSpy closed(&form, &TForm1::Closed);
  form.MenuExit->trigger();
  ASSERT_TRUE(closed.wait(2000));
  EXPECT_TRUE(fileEndsWithTheSwitch());

  // The next start reads the switch back; the menu shows it without the check mark.
  TForm1& again = CreateOn(IniPath());
  EXPECT_FALSE(Settings.NotifyMilestones);
  again.ShowContextMenu(again.mapToGlobal(QPoint(10, 10)), false);
  EXPECT_FALSE(again.MenuNotify->isChecked());
  ClosePopups();
}

TEST_F(MainWindowMenu, CopyItemCopiesAndKeepsTheExitRule) {
  for (const bool exitAfter : {false, true}) {
    SCOPED_TRACE(exitAfter ? "exit after copying" : "stay");
    TForm1& form =
        Create(IniText().Set("Start", "45000").Set("ExitProgram", exitAfter ? "1" : "0"));
    Show();
    TickAt(Elapsed(1, 2, 3, 4));
    QApplication::clipboard()->clear();
    QSignalSpy closed(&form, &TForm1::Closed);
    form.MenuCopy->trigger();
    // Queued: the menu has gone before the report is made.
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::clipboard()->text().isEmpty(); }));
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("禁煙時間")));
    // Whatever the copy queued has run once a call queued after it has: a close it asked for
    // shows by then, as it does for the file that says to exit (the same spy's positive case).
    bool flushed = false;
    QMetaObject::invokeMethod(
        &form, [&flushed] { flushed = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&flushed] { return flushed; }));
    EXPECT_EQ(closed.count(), exitAfter ? 1 : 0);
  }
}

}  // namespace
}  // namespace zumbrelo::mainwindowtest
