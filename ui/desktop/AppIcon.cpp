// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/AppIcon.h"

#include <QPixmap>
#include <QStandardPaths>
#include <QString>

#include "ui/desktop/CommandLine.h"

namespace zumbrelo {

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : kWindowIconSizes) {
    // The installed pictures are looked up where the package puts them, in the hicolor theme of
    // the data folders: a full theme lookup (QIcon::fromTheme) walks every folder of every theme
    // and costs more than the rest of the start-up together. The format is named, so that Qt
    // does not load its image plugins to guess it.
    const QString installed = QStandardPaths::locate(
        QStandardPaths::GenericDataLocation,
        QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(QLatin1String(kAppId)));
    QPixmap pixmap;
    if (!installed.isEmpty()) pixmap.load(installed, "PNG");
    if (pixmap.width() != size || pixmap.height() != size)
      pixmap.load(QStringLiteral(":/zumbrelo/icon-%1.png").arg(size), "PNG");
    if (!pixmap.isNull()) icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace zumbrelo
