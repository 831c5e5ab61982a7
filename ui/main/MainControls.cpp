// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/MainControls.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionProgressBar>
#include <QTextLayout>
#include <QTextOption>

#include "ui/shared/Button.h"
#include "ui/shared/Controls.h"
#include "ui/shared/Text.h"

namespace zumbrelo {

namespace {

// Qt keeps two pixels inside the frame on each side; the designed edits hold two digits of a
// 12 pixel face in 19 pixels only with one pixel on the left and none on the right. A text too
// wide for that (2511 life days in 29 pixels of a substitute face) may use every pixel between
// the frame lines.
constexpr QMargins kTextMargins(-1, 0, -2, 0), kTightTextMargins(-3, 0, -3, 0);
constexpr int kQtTextInset = 2;

// Bars without a style sheet (whose painting is costly): a segmented bar draws its fill as
// separate blocks over the application style's groove; a smooth bar is the style's own band.
class SegmentedBarStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
    if (element != CE_ProgressBarContents || bar == nullptr || bar->maximum <= bar->minimum) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    constexpr int kBlock = 5, kGap = 2;
    const QRect r = option->rect.adjusted(2, 2, -2, -2);
    const qint64 done =
        std::clamp<qint64>(bar->progress - bar->minimum, 0, qint64(bar->maximum) - bar->minimum);
    const int filled = static_cast<int>(r.width() * done / (qint64(bar->maximum) - bar->minimum));
    const QBrush brush = option->palette.brush(QPalette::Highlight);
    for (int x = 0; x < filled; x += kBlock + kGap)
      painter->fillRect(QRect(r.x() + x, r.y(), std::min(kBlock, filled - x), r.height()), brush);
  }
};

QStyle* SegmentedStyle() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new SegmentedBarStyle;
    style->setParent(qApp);
  }
  return style;
}

// An edit with a plain one-pixel frame of its own: the style's rounded, shaded frame costs
// several times the text itself at each repaint, and a style sheet costs more still. Without
// the style's frame nothing paints the background, so the edit fills it itself: a long label
// beneath must not show through the digits.
class FlatEdit : public QLineEdit {
 public:
  FlatEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setFrame(false);
    setContentsMargins(1, 1, 1, 1);
    setAutoFillBackground(true);
    // Kept shaped: without the cache a layout frees its glyphs at endLayout() and shapes again at
    // each draw.
    layout_.setCacheEnabled(true);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    if (!PaintLaidOut(painter)) {
      painter.end();
      QLineEdit::paintEvent(event);
      painter.begin(this);
    }
    // The frame as four one-pixel bands: the same pixels as a drawn rectangle, at a fraction of
    // the cost of a stroked path.
    const QColor line(0x8a, 0x8a, 0x8a);
    const int w = width(), h = height();
    painter.fillRect(0, 0, w, 1, line);
    painter.fillRect(0, h - 1, w, 1, line);
    painter.fillRect(0, 1, 1, h - 2, line);
    painter.fillRect(w - 1, 1, 1, h - 2, line);
  }

 private:
  // QLineEdit's own painting measures its text afresh at each paint. An edit at rest (no focus,
  // no selection, left to right, its text within its width) draws instead from a layout of its
  // own, made once for each text: the same pixels at the place QLineEdit puts them. Any other
  // state is QLineEdit's. Returns whether it painted.
  bool PaintLaidOut(QPainter& painter) {
    const QString value = text();
    if (value.isEmpty() || hasFocus() || hasSelectedText() || echoMode() != Normal ||
        layoutDirection() != Qt::LeftToRight || alignment() != (Qt::AlignLeft | Qt::AlignVCenter))
      return false;
    if (value != laidText_ || font() != laidFont_) {
      laidText_ = value;
      laidFont_ = font();
      layout_.setText(value);
      layout_.setFont(laidFont_);
      QTextOption option;
      option.setFlags(QTextOption::IncludeTrailingSpaces);
      option.setTextDirection(Qt::LeftToRight);
      layout_.setTextOption(option);
      layout_.beginLayout();
      const QTextLine line = layout_.createLine();
      layout_.endLayout();
      laidWidth_ = qRound(line.naturalTextWidth());
      laidAscent_ = qRound(line.ascent());
      // A line as high as its face, or as the faces of its glyphs where a substitute is higher.
      laidHeight_ = std::max(fontMetrics().height(), qRound(line.ascent() + line.descent()));
    }
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect r = style()
                        ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                        .marginsRemoved(textMargins());
    // QLineEdit's inner margins: two pixels on each side of the line, the line centred.
    constexpr int kInset = 2;
    const QRect lineRect(r.x() + kInset, r.y() + (r.height() - laidHeight_ + 1) / 2,
                         r.width() - 2 * kInset, laidHeight_);
    const QFontMetrics fm = fontMetrics();
    if (laidWidth_ + 1 + std::max(0, -fm.minRightBearing()) > lineRect.width()) return false;
    painter.save();
    painter.setClipRect(r);
    painter.setPen(palette().text().color());
    layout_.draw(&painter, QPoint(lineRect.x(), lineRect.y() - (laidAscent_ - fm.ascent())), {}, r);
    painter.restore();
    return true;
  }

  QTextLayout layout_;
  QString laidText_;
  QFont laidFont_;
  int laidWidth_ = 0, laidAscent_ = 0, laidHeight_ = 0;
};

}  // namespace

void SetBarLook(QProgressBar* bar, bool smooth) {
  bar->setProperty("smooth", smooth);
  bar->setStyle(smooth ? nullptr : SegmentedStyle());
}

QWidget* MakePanel(QWidget* parent, const char* name, int l, int t, int w, int h) {
  return MakeControl<QWidget>(parent, name, l, t, w, h);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int l, int t, int w,
                  int h) {
  auto* label = MakeControl<QLabel>(parent, name, l, t, w, h, text);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setTextFormat(Qt::PlainText);
  label->setProperty("designedWidth", w);
  // Opaque, like the edits: a unit label lies above a long caption that runs under it.
  label->setAutoFillBackground(true);
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, int l, int t, int w,
                    int h) {
  auto* edit = MakeControl<FlatEdit>(parent, name, l, t, w, h, text);
  edit->setFocusPolicy(Qt::ClickFocus);
  edit->setTextMargins(kTextMargins);
  return edit;
}

TButton* MakeButton(QWidget* parent, const char* name, const QString& text, int l, int t, int w,
                    int h) {
  auto* button = MakeControl<TButton>(parent, name, l, t, w, h, text);
  button->setFocusPolicy(Qt::StrongFocus);
  // Outside a dialog an auto-default button loses its default state when the focus leaves it;
  // the form routes Enter itself (keyPressEvent).
  button->setAutoDefault(false);
  return button;
}

QProgressBar* MakeBar(QWidget* parent, const char* name, int max, int l, int t, int w, int h) {
  auto* bar = MakeControl<QProgressBar>(parent, name, l, t, w, h);
  bar->setRange(0, max);
  bar->setValue(0);
  bar->setTextVisible(false);
  SetBarLook(bar, false);
  return bar;
}

void SetText(QLineEdit* edit, const std::string& text) {
  const QString value = FromSjis(text);
  if (edit->text() == value) return;
  edit->setText(value);
  const QMargins& room = kTextMargins;
  const int designedWidth =
      edit->contentsRect().width() - room.left() - room.right() - 2 * kQtTextInset;
  // The text and the cursor's pixel after it.
  const int used = edit->fontMetrics().horizontalAdvance(value) + 1;
  const QMargins margins = used <= designedWidth ? kTextMargins : kTightTextMargins;
  if (edit->textMargins() != margins) edit->setTextMargins(margins);
  // A text wider than its edit shows its leading digits, not its end.
  edit->setCursorPosition(0);
}

}  // namespace zumbrelo
