// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace zumbrelo {

// The program's icon, drawn from its SVG at the sizes that task bars and window lists ask for.
QIcon ApplicationIcon();

}  // namespace zumbrelo
