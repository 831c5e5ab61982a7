// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/AppTitle.h"

#include <QPointer>
#include <QWidget>

namespace zumbrelo {
namespace {

QString& TitleText() {
  static QString title = QStringLiteral("Zumbrelo");
  return title;
}

QPointer<QWidget>& TitleWindow() {
  static QPointer<QWidget> window;
  return window;
}

}  // namespace

QString ApplicationTitle() {
  return TitleText();
}

void SetApplicationTitle(const QString& title) {
  TitleText() = title;
  if (QWidget* window = TitleWindow()) {
    // Qt reads "[*]" in a title as the place of the modified mark and drops it; doubled it
    // stands for itself.
    QString shown = title;
    shown.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    window->setWindowTitle(shown);
    window->setWindowIconText(shown);
  }
}

void SetTitleWindow(QWidget* window) {
  TitleWindow() = window;
  if (window) SetApplicationTitle(TitleText());
}

}  // namespace zumbrelo
