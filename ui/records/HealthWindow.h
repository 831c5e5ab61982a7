// SPDX-License-Identifier: GPL-3.0-or-later
// 健康の回復: what the body gets back after the last cigarette, step by step.
#pragma once

#include <QWidget>

#include "base/Time.h"

class QLabel;
class QTableWidget;

namespace zumbrelo {

// A modeless window of its own that remembers nothing: the steps, what each brings and its
// state, refreshed with the counter while it is shown. Escape closes it.
class HealthWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HealthWindow(QWidget* owner);

  // The states at `now` for `start` (no start set: no state shown).
  void Refresh(TDateTime start, TDateTime now);

  QTableWidget* Steps = nullptr;
  QLabel* LblSources = nullptr;
};

}  // namespace zumbrelo
