// SPDX-License-Identifier: GPL-3.0-or-later
// The panel icon of the main window: its menu and switch, the figure redrawn only when it
// changes, the tooltip renewed once a minute, and the click that brings the window forward.

#include <algorithm>
#include <functional>
#include <utility>

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSystemTrayIcon>

#include "tests/ui/Unit1Fixture.h"
#include "ui/desktop/TrayIcon.h"

namespace zumbrelo::mainwindowtest {
namespace {

using TrayIconTest = MainWindowFixture;

QStringList MenuTexts(const QMenu* menu) {
  QStringList texts;
  for (const QAction* action : menu->actions())
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

TEST_F(TrayIconTest, MenuIsTheWindowsItemsWithThePanelSwitch) {
  TForm1& form = Create();
  TrayIcon& tray = *form.Tray();
  EXPECT_EQ(MenuTexts(tray.Menu()),
            (QStringList{QStringLiteral("設定(&S)"), QStringLiteral("クリップボードにコピー(&C)"),
                         QStringLiteral("節目を通知する(&M)"), QStringLiteral("パネルに表示(&P)"),
                         QStringLiteral("-"), QStringLiteral("健康の回復(&H)"),
                         QStringLiteral("禁煙の記録(&R)"), QStringLiteral("禁煙をやり直す(&N)"),
                         QStringLiteral("-"), QStringLiteral("ログイン時に起動する(&L)"),
                         QStringLiteral("バージョン情報(&A)"), QStringLiteral("-"),
                         QStringLiteral("終了(&X)")}));
  // The window's own actions, not copies: a trigger in either menu does the same.
  for (QAction* action :
       {form.MenuSettings, form.MenuCopy, form.MenuNotify, form.MenuExit, form.MenuHealth,
        form.MenuHistory, form.MenuRestart, form.MenuAutostart, form.MenuAbout})
    EXPECT_TRUE(tray.Menu()->actions().contains(action)) << action->text().toStdString();
  EXPECT_FALSE(form.ContextMenu->actions().contains(tray.MenuPanel));
  EXPECT_TRUE(tray.MenuPanel->isCheckable());
  // A file without the key: on, and the icon asked for.
  EXPECT_TRUE(Settings.ShowInPanel);
  EXPECT_TRUE(tray.MenuPanel->isChecked());
  EXPECT_TRUE(tray.Shown());
  // The notification switch shows the setting when the icon's menu opens.
  EXPECT_FALSE(form.MenuNotify->isChecked());
  emit tray.Menu()->aboutToShow();
  EXPECT_TRUE(form.MenuNotify->isChecked());
}

TEST_F(TrayIconTest, SwitchOffRemovesTheIconAndReachesTheFile) {
  // Outer bounds of a resized window: the save writes them back as they are.
  TForm1& form = Create(IniText().Set("W", "342").Set("H", "100"));
  Show();
  const std::string unchanged = ReadIni();
  form.Tray()->MenuPanel->trigger();
  QCoreApplication::processEvents();  // saved once the menu's handling is done
  EXPECT_FALSE(Settings.ShowInPanel);
  EXPECT_FALSE(form.Tray()->Shown());
  EXPECT_FALSE(form.Tray()->Icon()->isVisible());
  std::string expected = unchanged;
  const std::string after = "TaskBarShowTime=0\r\n";
  expected.insert(expected.find(after) + after.size(), "ShowInPanel=0\r\n");
  EXPECT_EQ(ReadIni(), expected);

  // The next start reads it back: no icon, the item without its check mark; switched on again,
  // the key stays in the file with the new value.
  TForm1& again = CreateOn(IniPath());
  EXPECT_FALSE(again.Tray()->Shown());
  EXPECT_FALSE(again.Tray()->MenuPanel->isChecked());
  again.Tray()->MenuPanel->trigger();
  QCoreApplication::processEvents();
  EXPECT_TRUE(again.Tray()->Shown());
  expected.replace(expected.find("ShowInPanel=0"), 13, "ShowInPanel=1");
  EXPECT_EQ(ReadIni(), expected);
}

TEST_F(TrayIconTest, FigureIsRedrawnOnlyWhenItChanges) {
  TForm1& form = Create(IniText().Set("Start", "45000"));
  const TrayIcon& tray = *form.Tray();
  TickAt(Elapsed(10, 23, 58, 0));
  EXPECT_EQ(tray.Figure(), QStringLiteral("10"));
  const int redraws = tray.Redraws();
  // Two minutes of refreshes, one a second, up to the turn of the day: nothing is redrawn.
  for (int s = 1; s < 120; ++s) TickAt(Elapsed(10, 23, 58, s));
  EXPECT_EQ(tray.Redraws(), redraws);
  TickAt(Elapsed(11, 0, 0, 0));
  EXPECT_EQ(tray.Figure(), QStringLiteral("11"));
  EXPECT_EQ(tray.Redraws(), redraws + 1);
  TickAt(Elapsed(1000, 0, 0, 0));
  EXPECT_EQ(tray.Figure(), QStringLiteral("2年"));
  // The drawn icon differs from the plain one at the panel's sizes.
  const QImage plain = TrayIcon::Draw(QString()).pixmap(22, 22).toImage();
  const QImage drawn = tray.Icon()->icon().pixmap(22, 22).toImage();
  EXPECT_EQ(drawn.size(), QSize(22, 22));
  EXPECT_NE(drawn, plain);
}

// On a HiDPI screen or tray the icon has more device pixels than logical ones: the figure still
// spans the whole icon (white strokes reaching past its middle both ways, the dark plate down
// to its lower edge), at every size a panel asks for and every ratio a screen uses.
TEST_F(TrayIconTest, FigureCoversTheIconAtEveryPixelRatio) {
  const QIcon icon = TrayIcon::Draw(QStringLiteral("888"));
  for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
    for (const int size : {16, 22, 24, 32, 48}) {
      SCOPED_TRACE(testing::Message() << size << " px at ratio " << ratio);
      const QImage image = icon.pixmap(QSize(size, size), ratio).toImage();
      const int pixels = qRound(size * ratio);
      ASSERT_EQ(image.size(), QSize(pixels, pixels));
      QRect white;
      for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x) {
          const QColor c = image.pixelColor(x, y);
          if (c.alpha() > 200 && c.red() > 200 && c.green() > 200 && c.blue() > 200)
            white |= QRect(x, y, 1, 1);
        }
      EXPECT_LT(white.left(), pixels * 0.4);
      EXPECT_GT(white.right(), pixels * 0.6);
      EXPECT_GT(white.bottom(), pixels * 0.6);
      const QColor plate = image.pixelColor(pixels / 2, pixels - 1 - qRound(ratio));
      EXPECT_GT(plate.alpha(), 200);
      EXPECT_LT(std::max({plate.red(), plate.green(), plate.blue()}), 64) << "no plate at the foot";
    }
  }
}

// Switched off, the icon is neither made nor drawn while the counter ticks; switched on, it comes
// with the figure of the last tick at once, and follows the ticks from then on.
TEST_F(TrayIconTest, NoIconIsMadeOrDrawnUntilItIsShown) {
  TForm1& form = Create(IniText().Set("Start", "45000").Add("TaskBarShowTime", "ShowInPanel", "0"));
  TrayIcon& tray = *form.Tray();
  for (int s = 0; s < 5; ++s) TickAt(Elapsed(10, 23, 59, 55 + s));
  EXPECT_EQ(tray.Icon(), nullptr);
  EXPECT_EQ(tray.Redraws(), 0);
  EXPECT_EQ(tray.Figure(), QString());

  tray.MenuPanel->trigger();
  ASSERT_NE(tray.Icon(), nullptr);
  EXPECT_TRUE(tray.Shown());
  EXPECT_EQ(tray.Figure(), QStringLiteral("10"));
  EXPECT_EQ(tray.Redraws(), 1);
  EXPECT_NE(tray.Icon()->icon().pixmap(22, 22).toImage(),
            TrayIcon::Draw(QString()).pixmap(22, 22).toImage());
  TickAt(Elapsed(11, 0, 0, 0));
  EXPECT_EQ(tray.Figure(), QStringLiteral("11"));
  EXPECT_EQ(tray.Redraws(), 2);
  EXPECT_TRUE(tray.Icon()->toolTip().startsWith(form.Caption() + QLatin1Char('\n')))
      << tray.Icon()->toolTip().toStdString();
}

TEST_F(TrayIconTest, NoStartKeepsThePlainIcon) {
  TForm1& form = Create();  // Start=36892: none set
  TickAt(kStart);
  EXPECT_EQ(form.Tray()->Figure(), QString());
  EXPECT_EQ(form.Tray()->Icon()->toolTip(), form.Caption());
}

TEST_F(TrayIconTest, ToolTipIsRenewedOncePerMinute) {
  TForm1& form = Create(IniText().Set("Start", "45000"));
  const TrayIcon& tray = *form.Tray();
  TickAt(Elapsed(10, 0, 0, 30));
  const int first = tray.ToolTipRenewals();
  EXPECT_GE(first, 1);
  // 0:00:31 to 0:04:00, a refresh each second: the minute turns four times, the last at the
  // last refresh, whose money saved the tooltip shows.
  for (int s = 31; s <= 240; ++s) TickAt(Elapsed(10, 0, 0, s));
  EXPECT_EQ(tray.ToolTipRenewals(), first + 4);
  const QString tip = tray.Icon()->toolTip();
  EXPECT_TRUE(tip.startsWith(form.Caption() + QStringLiteral("\n禁煙時間 0年0月10日0時間4分\n")))
      << tip.toStdString();
  EXPECT_TRUE(tip.contains(QStringLiteral("浮いたタバコ代 ") + form.EdtFreeYens->text() +
                           QStringLiteral("円")))
      << tip.toStdString();
}

TEST_F(TrayIconTest, ClickBringsTheWindowBackFromTheAutoHide) {
  TForm1& form = Create(IniText().Set("HideWindow", "1"));
  QPoint cursor;
  form.SetCursorSource([&cursor] { return cursor; });
  Show();
  const WindowBounds b = form.OuterBounds();
  cursor = QPoint(b.X + 5, b.Y + 5);  // the pointer stays over the window's place
  // The panel icon's click, and a later start's hand-over, bring the window back.
  const std::pair<const char*, std::function<void()>> waysBack[] = {
      {"click", [&form] { emit form.Tray()->Icon()->activated(QSystemTrayIcon::Trigger); }},
      {"hand-over", [&form] { form.BringForward("launcher_TIME1234"); }},
  };
  int x = 3;
  for (const auto& [name, bringBack] : waysBack) {
    SCOPED_TRACE(name);
    // A move to another point each time: one to the same point is no move.
    QTest::mouseMove(form.windowHandle(), form.LblFreeCigs->mapTo(&form, QPoint(x++, 3)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.AutoHideActive(); }, 3000));
    EXPECT_FALSE(form.isVisible());
    // A right click opens the menu; it does not bring the window back.
    emit form.Tray()->Icon()->activated(QSystemTrayIcon::Context);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.AutoHideActive());
    EXPECT_FALSE(form.isVisible());
    bringBack();
    EXPECT_FALSE(form.AutoHideActive());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.OuterBounds(), b);
  }
}

}  // namespace
}  // namespace zumbrelo::mainwindowtest
