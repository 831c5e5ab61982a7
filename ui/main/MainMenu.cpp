// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/MainMenu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "base/Texts.h"
#include "ui/Unit1.h"
#include "ui/shared/Text.h"

namespace zumbrelo {

MainMenu::MainMenu(TForm1& form) : QObject(&form), form_(form) {
  ContextMenu = new QMenu(&form);
  ContextMenu->setObjectName(QStringLiteral("ContextMenu"));
  MenuSettings = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuSettings)));
  MenuCopy = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuCopy)));
  MenuNotify = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuNotify)));
  MenuNotify->setCheckable(true);
  ContextMenu->addSeparator();
  MenuExit = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuExit)));
  // Queued, so the menu has closed before a dialog opens or the window closes.
  connect(MenuSettings, &QAction::triggered, &form, &TForm1::BtnGoConfClick, Qt::QueuedConnection);
  connect(MenuCopy, &QAction::triggered, &form, &TForm1::BtnClipClick, Qt::QueuedConnection);
  // A confirmed change like the dialog's: it reaches the file at once, not only at the close
  // (queued, so that a message about a failed save never opens inside the menu's handling).
  connect(
      MenuNotify, &QAction::toggled, &form,
      [&form](bool on) {
        if (Settings.NotifyMilestones == on) return;
        Settings.NotifyMilestones = on;
        form.SettingsConfirmed({&TSettings::NotifyMilestones});
        form.SaveConfirmedSettings();
      },
      Qt::QueuedConnection);
  connect(MenuExit, &QAction::triggered, &form, &QWidget::close, Qt::QueuedConnection);
  // The edits keep their own menu; every other control shows the window's (their context menu
  // events do not reach the form, since they stop mouse events from travelling up).
  for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child == ContextMenu) continue;
    child->installEventFilter(this);
    for (QWidget* inner : child->findChildren<QWidget*>())
      if (!qobject_cast<QLineEdit*>(inner)) inner->installEventFilter(this);
  }
}

void MainMenu::Show(const QPoint& globalPos, bool byKeyboard) {
  if (ContextMenu->isVisible()) return;
  MenuNotify->setChecked(Settings.NotifyMilestones);
  ContextMenu->popup(globalPos);
  if (byKeyboard) ContextMenu->setActiveAction(MenuSettings);
}

bool MainMenu::KeyPressed(const QKeyEvent& event) {
  const bool menuKey = event.key() == Qt::Key_Menu ||
                       (event.key() == Qt::Key_F10 && event.modifiers() == Qt::ShiftModifier);
  if (!menuKey) return false;
  QWidget* focused = form_.focusWidget();
  if (auto* edit = qobject_cast<QLineEdit*>(focused)) {
    // The window system opens an edit's own menu for the Menu key; Shift+F10 does it here.
    if (event.key() == Qt::Key_F10) {
      const QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
      QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, edit->mapToGlobal(at));
      QCoreApplication::sendEvent(edit, &menuEvent);
    }
    return true;
  }
  QWidget* anchor = focused ? focused : &form_;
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
