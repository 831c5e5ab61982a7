// SPDX-License-Identifier: GPL-3.0-or-later
// How both windows make their controls.
#pragma once

#include <utility>

#include <QString>
#include <QWidget>

namespace zumbrelo {

// A control named as in its window's layout, at its designed place (left, top, width, height)
// in its parent; `args` go to the control's constructor before the parent.
template <class Control, class... Args>
Control* MakeControl(QWidget* parent, const char* name, int l, int t, int w, int h,
                     Args&&... args) {
  auto* control = new Control(std::forward<Args>(args)..., parent);
  control->setObjectName(QLatin1String(name));
  control->setGeometry(l, t, w, h);
  return control;
}

}  // namespace zumbrelo
