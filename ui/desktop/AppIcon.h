// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace zumbrelo {

// The sizes of the window icon: what task bars, window lists and Alt+Tab ask for.
inline constexpr int kWindowIconSizes[] = {16, 24, 32, 48};

// The program's icon at the window icon's sizes: the pictures installed in the hicolor icon theme
// where the program is installed, else the same pictures built into it. No SVG is read, so no
// SVG renderer is loaded.
QIcon ApplicationIcon();

}  // namespace zumbrelo
