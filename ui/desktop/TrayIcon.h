// SPDX-License-Identifier: GPL-3.0-or-later
// The counter in the panel: an icon with the days since the start, its tooltip and its menu.
#pragma once

#include <string>

#include <QIcon>
#include <QObject>
#include <QString>

#include "base/Time.h"
#include "counter/Tick.h"

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace zumbrelo {

// The panel icon of the main window. It shows the application icon with the days since the start
// drawn on it, a tooltip renewed once a minute, and a menu of the window's own items with one
// more switch that removes the icon. Where the desktop has no tray nothing is shown and nothing
// waits; Qt gives the icon to a tray that appears later. The icon is made and drawn only once it
// is first asked for: a counter without it spends nothing on it.
class TrayIcon : public QObject {
  Q_OBJECT
 public:
  // The menu's items are the actions of windowMenu (its separators too) and the switch.
  TrayIcon(const QMenu* windowMenu, QObject* parent);
  ~TrayIcon() override;

  // The panel switch: the icon is asked for or removed.
  void SetShown(bool shown);
  bool Shown() const { return shown_; }

  // After each tick of the counter: the figure for start and now (redrawn only when it changes)
  // and, with the texts of a refresh, the tooltip below the caption.
  void Update(TDateTime start, TDateTime now, const CounterTexts* texts, const QString& caption);

  // The line of the next health step for the tooltip ("次は …: あと …"); empty for none.
  void SetNextStep(const QString& line) { nextStep_ = line; }

  // Null until the icon is first shown.
  QSystemTrayIcon* Icon() const { return icon_; }
  QMenu* Menu() const { return menu_; }
  QAction* MenuPanel = nullptr;  // "パネルに表示"
  // The figure last drawn (UTF-8, empty on the plain icon) and how often an icon was drawn.
  const QString& Figure() const { return figure_; }
  int Redraws() const { return redraws_; }
  int ToolTipRenewals() const { return toolTipRenewals_; }

  // The application icon with the figure drawn on it at each size a panel asks for; the plain
  // icon for an empty figure.
  static QIcon Draw(const QString& figure);

 signals:
  // A left click (or a StatusNotifierItem host's Activate).
  void Activated();
  // The user changed the panel switch in the icon's menu.
  void SwitchToggled(bool on);

 private:
  // The icon and its first picture, at its first showing: the figure of the last tick (if any);
  // the tooltip follows at the next refresh.
  void MakeIcon();

  QSystemTrayIcon* icon_ = nullptr;
  QMenu* menu_ = nullptr;
  bool made_ = false;  // made and drawn once, so kept up to date from then on
  // The last tick's moments, for an icon first shown between ticks.
  TDateTime lastStart_ = 0, lastNow_ = 0;
  bool ticked_ = false;
  bool shown_ = false;
  bool drawn_ = false;
  QString figure_;
  QString nextStep_;
  std::string toolTipKey_;  // what the tooltip was last renewed for, to the minute
  int redraws_ = 0;
  int toolTipRenewals_ = 0;
};

}  // namespace zumbrelo
