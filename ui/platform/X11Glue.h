// SPDX-License-Identifier: GPL-3.0-or-later
// The window-manager glue for X11 (xcb and EWMH).
#pragma once

#include <memory>
#include <string>

#include "ui/platform/WindowGlue.h"

namespace zumbrelo {

// Only for an application that runs on the xcb platform.
std::unique_ptr<WindowGlue> MakeX11Glue();

// Why the X display `displayName` cannot be opened, asked of xcb itself in a connection of its
// own; empty when it can.
std::string X11DisplayProblem(const std::string& displayName);

}  // namespace zumbrelo
