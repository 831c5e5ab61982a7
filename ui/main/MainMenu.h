// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's context menu: its items, and the clicks and keys that open it.
#pragma once

#include <QObject>
#include <QPoint>

class QAction;
class QKeyEvent;
class QMenu;

namespace zumbrelo {

class TForm1;

// The window's own menu. A right click outside the edits opens it (each edit keeps its own),
// and so do the Menu key and Shift+F10 outside the edits; its items act like the window's
// buttons and the notification switch.
class MainMenu : public QObject {
  Q_OBJECT
 public:
  // Builds the menu and takes the right clicks of every control of the form except the edits.
  explicit MainMenu(TForm1& form);

  // Opens the menu at a global position; from the keyboard its first item is active.
  void Show(const QPoint& globalPos, bool byKeyboard);
  // The Menu key or Shift+F10 (true when the key was one of them and has been handled).
  bool KeyPressed(const QKeyEvent& event);

  QMenu* ContextMenu = nullptr;
  QAction *MenuSettings = nullptr, *MenuCopy = nullptr, *MenuNotify = nullptr, *MenuExit = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TForm1& form_;
};

}  // namespace zumbrelo
