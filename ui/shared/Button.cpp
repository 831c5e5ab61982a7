// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/Button.h"

#include <QStylePainter>

namespace zumbrelo {

TButton::TButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

QStyleOptionButton TButton::PaintOption() const {
  QStyleOptionButton option;
  initStyleOption(&option);
  // The styles draw the ring only after a keyboard focus change; a clicked button has the focus
  // (and takes Return) just the same.
  if (hasFocus()) option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
  if (look_) {
    if (look_(this))
      option.features |= QStyleOptionButton::DefaultButton;
    else
      option.features &= ~QStyleOptionButton::DefaultButton;
  }
  return option;
}

void TButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.drawControl(QStyle::CE_PushButton, PaintOption());
}

}  // namespace zumbrelo
