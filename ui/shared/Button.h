// SPDX-License-Identifier: GPL-3.0-or-later
// The push button of both windows: the default frame where Return presses, a focus ring.
#pragma once

#include <functional>

#include <QPushButton>
#include <QStyleOptionButton>

namespace zumbrelo {

// A push button that shows its focus ring whenever it has the focus, not only after a Tab, and
// whose default frame a window may decide: on the button that Return will press.
class TButton : public QPushButton {
 public:
  // Says whether the button wears the default frame now; unset, the button's own Default does.
  using DefaultLook = std::function<bool(const TButton*)>;

  TButton(const QString& text, QWidget* parent);
  void SetDefaultLook(DefaultLook look) { look_ = std::move(look); }

  // The option the button is painted with.
  QStyleOptionButton PaintOption() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DefaultLook look_;
};

}  // namespace zumbrelo
