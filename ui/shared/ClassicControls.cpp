// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/ClassicControls.h"

#include <algorithm>

#include <qdrawutil.h>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>

namespace zumbrelo {
namespace {

constexpr int kFontPixels = 12;

// "&X" marks X as the underlined letter, "&&" is a plain ampersand.
QString MnemonicToRichText(const QString& caption) {
  QString html;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] == u'&') {
        html += QStringLiteral("&amp;");
      } else {
        html +=
            QStringLiteral("<u>") + QString(caption[i]).toHtmlEscaped() + QStringLiteral("</u>");
      }
    } else {
      html += QString(caption[i]).toHtmlEscaped();
    }
  }
  return html;
}

}  // namespace

TGroupBox::TGroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {
  setFocusPolicy(Qt::NoFocus);
}

void TGroupBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // An etched line: the style's own group frame would leave room for the caption above it.
  qDrawShadeRect(&painter, rect().adjusted(0, kFontPixels / 2, 0, 0), palette(), true, 1, 0);
  if (title().isEmpty()) return;
  const QFontMetrics metrics(font());
  const QRect caption(8, 0, metrics.horizontalAdvance(title()), metrics.height());
  painter.fillRect(caption, palette().brush(QPalette::Window));
  style()->drawItemText(&painter, caption, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                        title(), QPalette::WindowText);
}

// ---------------------------------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : TGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  group_->setExclusive(true);
  for (qsizetype i = 0; i < items.size(); ++i) {
    auto* item = new QRadioButton(items[i], this);
    item->setObjectName(QStringLiteral("Item%1").arg(i));
    item->setFocusPolicy(Qt::StrongFocus);
    group_->addButton(item, static_cast<int>(i));
    items_.push_back(item);
  }
  connect(group_, &QButtonGroup::idToggled, this, [this] { UpdateTabStops(); });
  UpdateTabStops();
  ArrangeItems();
}

// One Tab stop per group, the checked item (the first while none is checked); the arrow keys
// move between the items. Qt does the same only once an item has had the focus.
void TRadioGroup::UpdateTabStops() {
  const int checked = std::max(0, ItemIndex());
  for (qsizetype i = 0; i < items_.size(); ++i)
    items_[i]->setFocusPolicy(i == checked ? Qt::StrongFocus : Qt::ClickFocus);
}

int TRadioGroup::ItemIndex() const {
  return group_->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < Count()) {
    items_[index]->setChecked(true);
  } else {
    // An exclusive group refuses to uncheck its last checked item.
    group_->setExclusive(false);
    for (QRadioButton* item : items_) item->setChecked(false);
    group_->setExclusive(true);
  }
  UpdateTabStops();
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  TGroupBox::resizeEvent(event);
  ArrangeItems();
}

// One column: the items share the height below the caption line equally, as the classic
// radio group does (character height 12, 5 pixels of frame, 8 pixels from the left edge).
void TRadioGroup::ArrangeItems() {
  if (items_.isEmpty()) return;
  const int count = Count();
  const int free = height() - kFontPixels - 5;
  const int itemHeight = std::max(free / count, 0);
  const int topMargin = kFontPixels + 1 + (free % count) / 2;
  const int itemWidth = std::max(width() - 10, 0);
  for (int i = 0; i < count; ++i)
    items_[i]->setGeometry(8, topMargin + i * itemHeight, itemWidth, itemHeight);
}

// ---------------------------------------------------------------------------------------------

TCoverPanel::TCoverPanel(const QString& caption, QWidget* parent)
    : QFrame(parent), caption_(new QLabel(this)) {
  setFrameStyle(QFrame::NoFrame);
  setAutoFillBackground(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  caption_->setObjectName(QStringLiteral("Caption"));
  caption_->setTextFormat(Qt::RichText);
  caption_->setText(MnemonicToRichText(caption));
  caption_->setAlignment(Qt::AlignCenter);
  caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
  caption_->setGeometry(rect());
}

void TCoverPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  event->accept();
}

// A double click counts as a press, like the second press of two clicks.
void TCoverPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  mousePressEvent(event);
}

void TCoverPanel::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  if (rect().contains(event->position().toPoint())) emit clicked();
}

void TCoverPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  caption_->setGeometry(rect());
}

}  // namespace zumbrelo
