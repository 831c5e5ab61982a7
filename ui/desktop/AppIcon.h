// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace zumbrelo {

// The sizes of the window icon: what task bars, window lists and Alt+Tab ask for.
inline constexpr int kWindowIconSizes[] = {16, 24, 32, 48};

// The program's icon at the window icon's sizes: from the desktop's icon theme where the program
// is installed (the PNGs rendered from its SVG, or a theme's own drawing), else from the same
// PNGs built into the program. No SVG is read, so no SVG renderer is loaded.
QIcon ApplicationIcon();

}  // namespace zumbrelo
