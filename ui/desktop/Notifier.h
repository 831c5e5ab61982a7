// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

class QImage;

namespace zumbrelo {

// Sends a desktop notification through org.freedesktop.Notifications on the session bus and
// returns at once: the reply is awaited in the background (a second at most) and dropped, so a
// missing bus, a missing service or one that never answers only means that nothing is shown.
// The icon goes along as its name and as its pixels (48 px), for a copy that is not installed.
void SendNotification(const QString& summary, const QString& body);

// An image as the notification's image-data hint: (iiibiiay), 8-bit RGBA rows.
QVariant NotificationImage(const QImage& image);

}  // namespace zumbrelo
