// SPDX-License-Identifier: GPL-3.0-or-later
// Classic controls of the settings dialog: the group frame, the radio group and the cover panel.
#pragma once

#include <QFrame>
#include <QGroupBox>
#include <QList>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QLabel;
class QRadioButton;

namespace zumbrelo {

// A group frame in the classic look: the frame's top line runs through the middle of the
// caption, which starts 8 pixels from the left edge.
class TGroupBox : public QGroupBox {
  Q_OBJECT
 public:
  TGroupBox(const QString& caption, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A framed group of radio items laid out one below the other; ItemIndex is -1 when none is
// selected.
class TRadioGroup : public TGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);

  int ItemIndex() const;
  void SetItemIndex(int index);
  int Count() const { return static_cast<int>(items_.size()); }
  QRadioButton* Item(int index) const { return items_.at(index); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ArrangeItems();
  void UpdateTabStops();

  QButtonGroup* group_;
  QList<QRadioButton*> items_;
};

// A borderless panel with a centred caption whose "&X" shows X underlined; clicked on a left
// press and release inside it. The caption is drawn, not a shortcut, so Alt+X is left to the
// dialog.
class TCoverPanel : public QFrame {
  Q_OBJECT
 public:
  TCoverPanel(const QString& caption, QWidget* parent);
  QLabel* CaptionLabel() const { return caption_; }

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* caption_;
  bool pressed_ = false;
};

}  // namespace zumbrelo
