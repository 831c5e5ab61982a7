// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's flat edits draw their text from a layout of their own: the same pixels as
// QLineEdit's own painting, for every text, face, size and margin the window uses.
#include <gtest/gtest.h>

#include <string>

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>

#include "ui/main/MainControls.h"
#include "ui/shared/Fonts.h"
#include "ui/shared/Text.h"

namespace zumbrelo {
namespace {

// The edit as it was painted before: QLineEdit's painting and a drawn one-pixel frame.
class ReferenceEdit : public QLineEdit {
 public:
  explicit ReferenceEdit(QWidget* parent) : QLineEdit(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(0x8a, 0x8a, 0x8a));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

// An edit like `edit` in every setting that its painting reads.
void Copy(const QLineEdit* edit, ReferenceEdit* reference) {
  reference->setFrame(false);
  reference->setContentsMargins(edit->contentsMargins());
  reference->setAutoFillBackground(true);
  reference->setFont(edit->font());
  reference->setTextMargins(edit->textMargins());
  reference->setGeometry(edit->geometry());
  reference->setText(edit->text());
  reference->setCursorPosition(edit->cursorPosition());
}

TEST(FlatEdit, PaintsAsQLineEditDoes) {
  QWidget window;
  window.setFont(ProportionalFont());
  struct Shape {
    int w, h;
    bool fixed;
  } const shapes[] = {
      {21, 18, false}, {19, 18, false}, {29, 19, false}, {30, 19, false}, {77, 20, true}};
  // Figures of every width up to and past the edit's, a substitute face's glyphs, spaces.
  const char* const texts[] = {"0",   "7",     "59",           "000",      "2511", "12345",
                               "-3",  "  1.5", "   1,234.5",   "291.1215", "１２", "年",
                               "2年", " 0",    "999999999999", "ก1",       "한"};
  int painted = 0;
  for (const Shape& shape : shapes) {
    QLineEdit* edit = MakeEdit(&window, "Edit", QStringLiteral("0"), 0, 0, shape.w, shape.h);
    if (shape.fixed) edit->setFont(FixedFont());
    ReferenceEdit reference(&window);
    for (const char* text : texts) {
      SCOPED_TRACE(std::to_string(shape.w) + " " + text);
      SetText(edit, ToSjis(QString::fromUtf8(text)));
      Copy(edit, &reference);
      const QImage expected = reference.grab().toImage();
      // Twice: once laying the text out, once from the layout kept.
      EXPECT_EQ(edit->grab().toImage(), expected);
      EXPECT_EQ(edit->grab().toImage(), expected);
      ++painted;
    }
    delete edit;
  }
  EXPECT_EQ(painted, 85);
}

// A selected text (copied from the window) is QLineEdit's own painting, highlight and all.
TEST(FlatEdit, ASelectionPaintsAsQLineEditDoes) {
  QWidget window;
  window.setFont(ProportionalFont());
  QLineEdit* edit = MakeEdit(&window, "Edit", QStringLiteral("123"), 0, 0, 30, 19);
  const QImage plain = edit->grab().toImage();
  edit->selectAll();
  ReferenceEdit reference(&window);
  Copy(edit, &reference);
  reference.selectAll();
  const QImage selected = edit->grab().toImage();
  EXPECT_EQ(selected, reference.grab().toImage());
  EXPECT_NE(selected, plain);
}

}  // namespace
}  // namespace zumbrelo
