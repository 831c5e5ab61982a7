// SPDX-License-Identifier: GPL-3.0-or-later
// The window icon.
#include <gtest/gtest.h>

#include <algorithm>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QTemporaryDir>

#include "ui/desktop/AppIcon.h"
#include "ui/desktop/CommandLine.h"

namespace zumbrelo {
namespace {

// The icon theme of the test, put back afterwards.
class IconTheme : public ::testing::Test {
 protected:
  void SetUp() override {
    paths_ = QIcon::themeSearchPaths();
    name_ = QIcon::themeName();
    ASSERT_TRUE(dir_.isValid());
    QIcon::setThemeSearchPaths({dir_.path()});
  }
  void TearDown() override {
    QIcon::setThemeSearchPaths(paths_);
    QIcon::setThemeName(name_);
  }

  // A theme named `theme` with the program's icon at `sizes`, each a square of one colour.
  void MakeTheme(const QString& theme, const QList<int>& sizes, QColor colour) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath(theme));
    QStringList folders;
    for (int size : sizes) folders << QStringLiteral("%1x%1/apps").arg(size);
    QString index = QStringLiteral("[Icon Theme]\nName=%1\nDirectories=%2\n\n")
                        .arg(theme, folders.join(QLatin1Char(',')));
    for (int size : sizes) {
      const QString folder = QStringLiteral("%1x%1/apps").arg(size);
      index += QStringLiteral("[%1]\nSize=%2\nType=Fixed\n\n").arg(folder).arg(size);
      ASSERT_TRUE(QDir(dir_.path()).mkpath(theme + QLatin1Char('/') + folder));
      QImage image(size, size, QImage::Format_ARGB32);
      image.fill(colour);
      ASSERT_TRUE(image.save(QStringLiteral("%1/%2/%3/%4.png")
                                 .arg(dir_.path(), theme, folder, QString::fromLatin1(kAppId))));
    }
    QFile file(dir_.path() + QLatin1Char('/') + theme + QStringLiteral("/index.theme"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(index.toUtf8());
    file.close();
    QIcon::setThemeName(theme);
  }

  QTemporaryDir dir_;
  QStringList paths_;
  QString name_;
};

QList<int> Sizes(const QIcon& icon) {
  QList<int> sizes;
  for (const QSize& size : icon.availableSizes()) {
    EXPECT_EQ(size.width(), size.height());
    sizes << size.width();
  }
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

// Without the program in the icon theme: the pictures built into it, at exactly the window
// icon's sizes (each size sent to the window manager is part of every window's properties):
// transparent corners, the green tile, the red bar across the middle.
TEST_F(IconTheme, WithoutTheThemesIconThePicturesBuiltInAtTheWindowIconsSizes) {
  MakeTheme(QStringLiteral("empty"), {}, Qt::blue);
  const QIcon icon = ApplicationIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(Sizes(icon), (QList<int>{16, 24, 32, 48}));
  for (int size : kWindowIconSizes) {
    SCOPED_TRACE(size);
    const QImage image = icon.pixmap(size, size).toImage();
    ASSERT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    const QColor middle = image.pixelColor(size / 2, size / 2);
    EXPECT_GT(middle.red(), 180);
    EXPECT_LT(middle.green(), 110);
    // Left of the middle, below the cigarette: the tile's green.
    const QColor tile = image.pixelColor(size * 5 / 16, size * 11 / 16);
    EXPECT_GT(tile.green(), tile.red() + 40);
    EXPECT_EQ(tile.alpha(), 255);
  }
}

// Installed, the theme's pictures are taken, size by size; a size the theme lacks comes from
// the program.
TEST_F(IconTheme, TheThemesPicturesWhereItHasThem) {
  MakeTheme(QStringLiteral("blue"), {16, 24, 32}, Qt::blue);
  const QIcon icon = ApplicationIcon();
  EXPECT_EQ(Sizes(icon), (QList<int>{16, 24, 32, 48}));
  for (int size : {16, 24, 32})
    EXPECT_EQ(icon.pixmap(size, size).toImage().pixelColor(size / 2, size / 2), QColor(Qt::blue))
        << size;
  EXPECT_GT(icon.pixmap(48, 48).toImage().pixelColor(24, 24).red(), 180);
}

}  // namespace
}  // namespace zumbrelo
