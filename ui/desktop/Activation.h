// SPDX-License-Identifier: GPL-3.0-or-later
// Bringing a window to the user as a request from the user, with a launcher's startup id.
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>

class QWidget;

namespace zumbrelo {

// The X server time of the user's launch in a startup id: the decimal digits after its last
// "_TIME" up to its end; nullopt when there are none, when it is 0 or beyond 32 bits.
std::optional<std::uint32_t> StartupTime(QByteArrayView id);

// Shows, raises and activates the window, as a request from the user; with a startup id, at the
// time of that launch, and the launch then ends.
void BringForward(QWidget* window, const QByteArray& startupId = {});

}  // namespace zumbrelo
