// SPDX-License-Identifier: GPL-3.0-or-later
// The application title. On X11 the main window carries the task-bar entry, so the title is
// shown as that window's title (_NET_WM_NAME and _NET_WM_ICON_NAME).
#pragma once

#include <QString>

class QWidget;

namespace zumbrelo {

QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
// The window that shows the application title; nullptr detaches it.
void SetTitleWindow(QWidget* window);

}  // namespace zumbrelo
