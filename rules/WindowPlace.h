// SPDX-License-Identifier: GPL-3.0-or-later
// Where the main window opens and where its dialog goes.
#pragma once

#include <vector>

#include "base/WindowBounds.h"

namespace zumbrelo {

// Where the main window may open and where its dialog goes. Rectangles are outer bounds in
// screen pixels (X, Y, W, H); screen areas are the parts that panels leave free.

// Whether a piece of at least 40 x 10 pixels of the title bar lies on one of the areas. The
// title bar is the frame's top, titleHeight rows; where the window manager gives no frame top
// that could hold such a piece (fewer than 10 rows, 0 for none), the window's top 20 rows.
bool TitleBarReachable(const WindowBounds& window, int titleHeight,
                       const std::vector<WindowBounds>& areas);

// The stored bounds as they are when the title bar can be reached; else the designed position
// 200,100 with the stored size.
WindowBounds ReachableBounds(const WindowBounds& stored, int titleHeight,
                             const std::vector<WindowBounds>& areas);

// A window of the given outer size centred over the owner, then moved into the area; a window
// larger than the area keeps its top-left corner in it.
WindowBounds CentredOver(const WindowBounds& owner, int width, int height,
                         const WindowBounds& area);

}  // namespace zumbrelo
