// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/AppIcon.h"

#include <iterator>

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QStandardPaths>
#include <QString>

#include "ui/desktop/BuiltInIcon.h"
#include "ui/desktop/CommandLine.h"

namespace zumbrelo {

namespace {

// A PNG file read by Qt's own reader: with the format given and its detection off, Qt neither
// loads nor asks its image plugins (which bring an SVG renderer, JPEG and more into the process).
QPixmap ReadPng(const QString& path) {
  QImageReader reader(path, "png");
  reader.setAutoDetectImageFormat(false);
  return QPixmap::fromImage(reader.read());
}

// The built-in picture of one size: its pixels as they are, with nothing to decode.
QPixmap BuiltInPixmap(const BuiltInPicture& picture) {
  const QImage image(reinterpret_cast<const uchar*>(picture.pixels), picture.size, picture.size,
                     QImage::Format_ARGB32_Premultiplied);
  return QPixmap::fromImage(image);
}

}  // namespace

QIcon ApplicationIcon() {
  static_assert(std::size(kBuiltInIcon) == std::size(kWindowIconSizes));
  QIcon icon;
  for (const BuiltInPicture& builtIn : kBuiltInIcon) {
    const int size = builtIn.size;
    // The installed pictures are looked up where the package puts them, in the hicolor theme of
    // the data folders: a full theme lookup (QIcon::fromTheme) walks every folder of every theme
    // and costs more than the rest of the start-up together.
    const QString installed = QStandardPaths::locate(
        QStandardPaths::GenericDataLocation,
        QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(QLatin1String(kAppId)));
    QPixmap pixmap;
    if (!installed.isEmpty()) pixmap = ReadPng(installed);
    if (pixmap.width() != size || pixmap.height() != size) pixmap = BuiltInPixmap(builtIn);
    if (!pixmap.isNull()) icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace zumbrelo
