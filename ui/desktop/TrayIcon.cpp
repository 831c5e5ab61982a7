// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/TrayIcon.h"

#include <algorithm>

#include <QAction>
#include <QFont>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "base/Texts.h"
#include "counter/TrayFigure.h"
#include "ui/desktop/AppIcon.h"
#include "ui/shared/Fonts.h"
#include "ui/shared/Text.h"

namespace zumbrelo {

namespace {

// Panels ask for 16 to 24 logical pixels; a StatusNotifierItem host picks from every size it is
// given. Each is drawn at the device pixel ratios that screens and trays use.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64};
constexpr qreal kRatios[] = {1.0, 1.5, 2.0, 3.0};

// The icon at `size` logical pixels drawn with `ratio` device pixels to each: the painter works
// in logical pixels, so the figure covers the whole icon at every ratio.
QPixmap FigurePixmap(const QIcon& plain, const QString& figure, int size, qreal ratio) {
  const int pixels = qRound(size * ratio);
  QPixmap pixmap = plain.pixmap(QSize(size, size), ratio);
  if (pixmap.isNull() || pixmap.size() != QSize(pixels, pixels)) {
    QPixmap fitted(pixels, pixels);
    fitted.fill(Qt::transparent);
    if (!pixmap.isNull()) {
      QPainter copy(&fitted);
      copy.setRenderHint(QPainter::SmoothPixmapTransform);
      copy.drawPixmap(fitted.rect(), pixmap);
    }
    pixmap = fitted;
  }
  pixmap.setDevicePixelRatio(ratio);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The figure on a dark plate over the lower part of the icon, as large as the plate allows:
  // three digits must stay readable at 16 pixels.
  // Small icons give the figure nearly all of their height.
  const qreal plateTop = size * (size <= 24 ? 0.18 : 0.3);
  const QRectF plate(0, plateTop, size, size - plateTop);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(16, 16, 16, 235));
  painter.drawRoundedRect(plate, size / 8.0, size / 8.0);
  QFont font = ProportionalFont();
  font.setBold(true);
  // Hinted glyphs keep their strokes on whole pixels, which small sizes need.
  font.setHintingPreference(QFont::PreferFullHinting);
  qreal pixelSize = plate.height() * 0.95;
  QRectF bounds;
  for (; pixelSize > 4; pixelSize -= 0.5) {
    font.setPixelSize(static_cast<int>(pixelSize));
    const QFontMetricsF metrics(font);
    bounds = metrics.tightBoundingRect(figure);
    if (bounds.width() <= size && bounds.height() <= plate.height() - 1) break;
  }
  QPainterPath path;
  const QPointF origin(plate.center().x() - bounds.center().x(),
                       plate.center().y() - bounds.center().y());
  path.addText(origin, font, figure);
  painter.setBrush(Qt::white);
  painter.drawPath(path);
  return pixmap;
}

}  // namespace

TrayIcon::TrayIcon(const QMenu* windowMenu, QObject* parent) : QObject(parent) {
  menu_ = new QMenu;
  menu_->setObjectName(QStringLiteral("TrayMenu"));
  MenuPanel = new QAction(FromSjis(Sjis(Txt::MenuPanel)), this);
  MenuPanel->setObjectName(QStringLiteral("MenuPanel"));
  MenuPanel->setCheckable(true);
  // The switch sits with the window's other switch, before the separator that sets off the end.
  bool placed = false;
  for (QAction* action : windowMenu->actions()) {
    if (!placed && action->isSeparator()) {
      menu_->addAction(MenuPanel);
      placed = true;
    }
    menu_->addAction(action);
  }
  if (!placed) menu_->addAction(MenuPanel);
  connect(MenuPanel, &QAction::toggled, this, [this](bool on) {
    if (on == shown_) return;
    SetShown(on);
    emit SwitchToggled(on);
  });
}

void TrayIcon::MakeIcon() {
  // Made on its first showing: Qt asks the session bus for a tray host when it is made, which
  // a counter without the icon has no reason to wait for.
  made_ = true;
  icon_ = new QSystemTrayIcon(this);
  icon_->setContextMenu(menu_);
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::Trigger) emit Activated();
  });
  if (ticked_) {
    figure_ = FromSjis(TrayFigure(lastStart_, lastNow_));
    drawn_ = true;
    ++redraws_;
  }
  icon_->setIcon(Draw(figure_));
}

TrayIcon::~TrayIcon() {
  // The menu has no parent widget (it pops up on its own); the icon is gone first.
  delete icon_;
  icon_ = nullptr;
  delete menu_;
}

void TrayIcon::SetShown(bool shown) {
  shown_ = shown;
  if (MenuPanel->isChecked() != shown) MenuPanel->setChecked(shown);
  if (shown && !made_) MakeIcon();
  // Without a tray Qt only remembers the wish and docks the icon when a tray appears.
  if (icon_ != nullptr) icon_->setVisible(shown);
}

void TrayIcon::Update(TDateTime start, TDateTime now, const CounterTexts* texts,
                      const QString& caption) {
  if (!made_) {
    lastStart_ = start;
    lastNow_ = now;
    ticked_ = true;
    return;
  }
  const QString figure = FromSjis(TrayFigure(start, now));
  if (!drawn_ || figure != figure_) {
    figure_ = figure;
    drawn_ = true;
    ++redraws_;
    icon_->setIcon(Draw(figure));
  }
  // A tooltip renewed every second would wake the panel every second: it follows the minutes.
  std::string key = caption.toStdString();
  if (figure.isEmpty()) {
    key += "\n-";
  } else if (texts != nullptr) {
    key += "\n" + texts->PastY + "/" + texts->PastM + "/" + texts->PastD + "/" + texts->PastH +
           "/" + texts->PastN;
  } else {
    return;
  }
  if (key == toolTipKey_) return;
  toolTipKey_ = std::move(key);
  ++toolTipRenewals_;
  QString tip = figure.isEmpty() || texts == nullptr
                    ? caption
                    : caption + QLatin1Char('\n') + FromSjis(TrayToolTip(*texts));
  if (!figure.isEmpty() && texts != nullptr && !nextStep_.isEmpty())
    tip += QLatin1Char('\n') + nextStep_;
  icon_->setToolTip(tip);
}

QIcon TrayIcon::Draw(const QString& figure) {
  QIcon plain = ApplicationIcon();
  if (figure.isEmpty()) return plain;
  QIcon icon;
  for (qreal ratio : kRatios)
    for (int size : kSizes) icon.addPixmap(FigurePixmap(plain, figure, size, ratio));
  return icon;
}

}  // namespace zumbrelo
