// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace zumbrelo {

// Sends a desktop notification through org.freedesktop.Notifications on the session bus and
// returns at once: the reply is awaited in the background (a second at most) and dropped, so a
// missing bus, a missing service or one that never answers only means that nothing is shown.
void SendNotification(const QString& summary, const QString& body);

}  // namespace zumbrelo
