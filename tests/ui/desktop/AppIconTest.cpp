// SPDX-License-Identifier: GPL-3.0-or-later
// The window icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include "ui/desktop/AppIcon.h"
#include "ui/desktop/CommandLine.h"

namespace zumbrelo {
namespace {

// Data folders of the test's own (XDG_DATA_HOME and XDG_DATA_DIRS), put back afterwards.
class IconTheme : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
      saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
      qputenv(name, (dir_.path() + QLatin1Char('/') + QLatin1String(name)).toLocal8Bit());
    }
  }
  void TearDown() override {
    for (const Saved& s : saved_) {
      if (s.set)
        qputenv(s.name, s.value);
      else
        qunsetenv(s.name);
    }
  }

  // The program's icon installed in the hicolor theme of data folder `folder` at `sizes`, each
  // a square of one colour.
  void Install(const char* folder, const QList<int>& sizes, QColor colour) {
    for (int size : sizes) {
      const QString apps = QStringLiteral("%1/%2/icons/hicolor/%3x%3/apps")
                               .arg(dir_.path(), QLatin1String(folder))
                               .arg(size);
      ASSERT_TRUE(QDir().mkpath(apps));
      QImage image(size, size, QImage::Format_ARGB32);
      image.fill(colour);
      ASSERT_TRUE(
          image.save(apps + QLatin1Char('/') + QLatin1String(kAppId) + QStringLiteral(".png")));
    }
  }

  struct Saved {
    const char* name;
    QByteArray value;
    bool set;
  };
  QTemporaryDir dir_;
  std::vector<Saved> saved_;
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

// Not installed: the pictures built into the program, at exactly the window icon's sizes (each
// size sent to the window manager is part of every window's properties): transparent corners,
// the green tile, the red bar across the middle.
TEST_F(IconTheme, NotInstalledThePicturesBuiltInAtTheWindowIconsSizes) {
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

// Installed, the installed pictures are taken, size by size, from the user's data folder before
// the system's; a size that is not installed, or a file of another size, comes from the program.
TEST_F(IconTheme, TheInstalledPicturesWhereThereAreSome) {
  Install("XDG_DATA_DIRS", {16, 24, 32}, Qt::blue);
  Install("XDG_DATA_HOME", {16}, Qt::yellow);
  // A picture of the wrong size in the 48 pixel folder.
  Install("XDG_DATA_DIRS", {47}, Qt::blue);
  ASSERT_TRUE(QFile::rename(dir_.path() + QStringLiteral("/XDG_DATA_DIRS/icons/hicolor/47x47"),
                            dir_.path() + QStringLiteral("/XDG_DATA_DIRS/icons/hicolor/48x48")));
  const QIcon icon = ApplicationIcon();
  EXPECT_EQ(Sizes(icon), (QList<int>{16, 24, 32, 48}));
  const auto middle = [&icon](int size) {
    return icon.pixmap(size, size).toImage().pixelColor(size / 2, size / 2);
  };
  EXPECT_EQ(middle(16), QColor(Qt::yellow));
  EXPECT_EQ(middle(24), QColor(Qt::blue));
  EXPECT_EQ(middle(32), QColor(Qt::blue));
  EXPECT_GT(middle(48).red(), 180);
  EXPECT_LT(middle(48).green(), 110);
}

}  // namespace
}  // namespace zumbrelo
