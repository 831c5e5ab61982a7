// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/Notifier.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QStringList>
#include <QVariantMap>

#include "ui/desktop/AppIcon.h"

namespace zumbrelo {

namespace {

constexpr int kReplyTimeoutMs = 1000;
constexpr int kImageSize = 48;

}  // namespace

QVariant NotificationImage(const QImage& image) {
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  QDBusArgument argument;
  // (iiibiiay): width, height, row stride, alpha, bits per sample, channels, the rows.
  argument.beginStructure();
  argument << rgba.width() << rgba.height() << static_cast<int>(rgba.bytesPerLine()) << true << 8
           << 4
           << QByteArray(reinterpret_cast<const char*>(rgba.constBits()),
                         static_cast<qsizetype>(rgba.sizeInBytes()));
  argument.endStructure();
  return QVariant::fromValue(argument);
}

void SendNotification(const QString& summary, const QString& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  // The icon is named after the application id, as the desktop entry names it.
  const QString appId = QGuiApplication::desktopFileName();
  QVariantMap hints;
  if (!appId.isEmpty()) hints.insert(QStringLiteral("desktop-entry"), appId);
  // A copy that is not installed has no icon by that name: its pixels go along.
  hints.insert(QStringLiteral("image-data"),
               NotificationImage(ApplicationIcon()
                                     .pixmap(QSize(kImageSize, kImageSize), 1.0)
                                     .toImage()
                                     .scaled(kImageSize, kImageSize)));
  call << QStringLiteral("Zumbrelo") << uint(0) << appId << summary << body << QStringList()
       << hints << qint32(-1);
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kReplyTimeoutMs),
                                              QCoreApplication::instance());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
}

}  // namespace zumbrelo
