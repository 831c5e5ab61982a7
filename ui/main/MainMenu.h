// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's context menu: its items, and the clicks and keys that open it.
#pragma once

#include <functional>

#include <QObject>
#include <QPoint>

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

namespace zumbrelo {

// The window's own menu. A right click on a control that it watches opens it (each edit keeps
// its own), and so do the Menu key and Shift+F10 outside the edits; its items say what was
// chosen and the window acts.
class MainMenu : public QObject {
  Q_OBJECT
 public:
  // Builds the menu of `window`; `notifyOn` tells the notification switch's state.
  MainMenu(QWidget& window, std::function<bool()> notifyOn);

  // A right click on this control opens the menu.
  void TakeRightClicks(QWidget* control);
  // Opens the menu at a global position; from the keyboard its first item is active.
  void Show(const QPoint& globalPos, bool byKeyboard);
  // The Menu key or Shift+F10 (true when the key was one of them and has been handled).
  bool KeyPressed(const QKeyEvent& event);
  // Ticks the switch as the settings have it; wherever the items show (the panel icon's menu
  // shows them too).
  void SyncTicks();

  // What the restart item and the autostart switch show when the menu opens.
  void SetStates(std::function<bool()> canRestart, std::function<bool()> autostartOn);

  QMenu* ContextMenu = nullptr;
  QAction *MenuSettings = nullptr, *MenuCopy = nullptr, *MenuNotify = nullptr, *MenuExit = nullptr;
  // After the end item, so the first items keep their places.
  QAction *MenuHealth = nullptr, *MenuHistory = nullptr, *MenuRestart = nullptr,
          *MenuAutostart = nullptr, *MenuAbout = nullptr;

 signals:
  // Each is queued, so the menu has closed before a dialog opens or the window closes.
  void SettingsChosen();
  void CopyChosen();
  void NotifyToggled(bool on);
  void ExitChosen();
  void HealthChosen();
  void HistoryChosen();
  void RestartChosen();
  void AutostartToggled(bool on);
  void AboutChosen();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  std::function<bool()> notifyOn_;
  std::function<bool()> canRestart_, autostartOn_;
};

}  // namespace zumbrelo
