// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/Notifier.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QStringList>
#include <QVariantMap>

namespace zumbrelo {

namespace {

constexpr int kReplyTimeoutMs = 1000;

}  // namespace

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
  call << QStringLiteral("Zumbrelo") << uint(0) << appId << summary << body << QStringList()
       << hints << qint32(-1);
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kReplyTimeoutMs),
                                              QCoreApplication::instance());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
}

}  // namespace zumbrelo
