// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/MainMenu.h"

#include <utility>

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

#include "base/Texts.h"
#include "ui/shared/Text.h"

namespace zumbrelo {

MainMenu::MainMenu(QWidget& window, std::function<bool()> notifyOn)
    : QObject(&window), window_(window), notifyOn_(std::move(notifyOn)) {
  ContextMenu = new QMenu(&window);
  ContextMenu->setObjectName(QStringLiteral("ContextMenu"));
  MenuSettings = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuSettings)));
  MenuCopy = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuCopy)));
  MenuNotify = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuNotify)));
  MenuNotify->setCheckable(true);
  ContextMenu->addSeparator();
  MenuHealth = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuHealth)));
  MenuHistory = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuHistory)));
  MenuRestart = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuRestart)));
  ContextMenu->addSeparator();
  MenuAutostart = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuAutostart)));
  MenuAutostart->setCheckable(true);
  MenuAbout = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuAbout)));
  // Ending the program comes last, as in every desktop menu.
  ContextMenu->addSeparator();
  MenuExit = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuExit)));
  const std::pair<QAction*, const char*> names[] = {
      {MenuSettings, "MenuSettings"}, {MenuCopy, "MenuCopy"},
      {MenuNotify, "MenuNotify"},     {MenuExit, "MenuExit"},
      {MenuHealth, "MenuHealth"},     {MenuHistory, "MenuHistory"},
      {MenuRestart, "MenuRestart"},   {MenuAutostart, "MenuAutostart"},
      {MenuAbout, "MenuAbout"}};
  for (const auto& [action, name] : names) action->setObjectName(QString::fromLatin1(name));
  // Queued, so the menu has closed before a dialog opens or the window closes, and a message
  // about a failed save never opens inside the menu's handling.
  connect(MenuSettings, &QAction::triggered, this, &MainMenu::SettingsChosen, Qt::QueuedConnection);
  connect(MenuCopy, &QAction::triggered, this, &MainMenu::CopyChosen, Qt::QueuedConnection);
  connect(MenuNotify, &QAction::toggled, this, &MainMenu::NotifyToggled, Qt::QueuedConnection);
  connect(MenuExit, &QAction::triggered, this, &MainMenu::ExitChosen, Qt::QueuedConnection);
  connect(MenuHealth, &QAction::triggered, this, &MainMenu::HealthChosen, Qt::QueuedConnection);
  connect(MenuHistory, &QAction::triggered, this, &MainMenu::HistoryChosen, Qt::QueuedConnection);
  connect(MenuRestart, &QAction::triggered, this, &MainMenu::RestartChosen, Qt::QueuedConnection);
  // `triggered`, not `toggled`: SyncTicks sets the tick from the file without acting on it.
  connect(MenuAutostart, &QAction::triggered, this, &MainMenu::AutostartToggled,
          Qt::QueuedConnection);
  connect(MenuAbout, &QAction::triggered, this, &MainMenu::AboutChosen, Qt::QueuedConnection);
}

void MainMenu::SetStates(std::function<bool()> canRestart, std::function<bool()> autostartOn) {
  canRestart_ = std::move(canRestart);
  autostartOn_ = std::move(autostartOn);
}

void MainMenu::TakeRightClicks(QWidget* control) {
  // Their context menu events do not reach the window, since they stop mouse events from
  // travelling up.
  control->installEventFilter(this);
}

void MainMenu::SyncTicks() {
  MenuNotify->setChecked(notifyOn_());
  MenuRestart->setEnabled(!canRestart_ || canRestart_());
  if (autostartOn_) MenuAutostart->setChecked(autostartOn_());
}

void MainMenu::Show(const QPoint& globalPos, bool byKeyboard) {
  if (ContextMenu->isVisible()) return;
  SyncTicks();
  ContextMenu->popup(globalPos);
  if (byKeyboard) ContextMenu->setActiveAction(MenuSettings);
}

bool MainMenu::KeyPressed(const QKeyEvent& event) {
  const bool menuKey = event.key() == Qt::Key_Menu ||
                       (event.key() == Qt::Key_F10 && event.modifiers() == Qt::ShiftModifier);
  if (!menuKey) return false;
  QWidget* focused = window_.focusWidget();
  if (auto* edit = qobject_cast<QLineEdit*>(focused)) {
    // The window system opens an edit's own menu for the Menu key; Shift+F10 does it here.
    if (event.key() == Qt::Key_F10) {
      const QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
      QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, edit->mapToGlobal(at));
      QCoreApplication::sendEvent(edit, &menuEvent);
    }
    return true;
  }
  QWidget* anchor = focused ? focused : &window_;
  Show(anchor->mapToGlobal(anchor->rect().center()), true);
  return true;
}

bool MainMenu::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu && !qobject_cast<QLineEdit*>(watched)) {
    // The keys are handled in KeyPressed, which sees them on every platform.
    auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    if (menuEvent->reason() == QContextMenuEvent::Mouse) Show(menuEvent->globalPos(), false);
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zumbrelo
