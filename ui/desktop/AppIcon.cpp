// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/AppIcon.h"

#include <QPixmap>
#include <QString>

#include "ui/desktop/CommandLine.h"

namespace zumbrelo {

QIcon ApplicationIcon() {
  // A theme picks the file made for the exact size (the PNGs come before the scalable SVG).
  const QIcon themed = QIcon::fromTheme(QString::fromLatin1(kAppId));
  QIcon icon;
  for (int size : kWindowIconSizes) {
    QPixmap pixmap;
    if (!themed.isNull()) pixmap = themed.pixmap(size, size);
    if (pixmap.width() != size || pixmap.height() != size)
      pixmap = QPixmap(QStringLiteral(":/zumbrelo/icon-%1.png").arg(size));
    if (!pixmap.isNull()) icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace zumbrelo
