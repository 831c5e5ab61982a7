// SPDX-License-Identifier: GPL-3.0-or-later
// 禁煙の記録: every attempt, newest first, with its figures and the totals below.
#pragma once

#include <cstddef>
#include <vector>

#include <QWidget>

#include "base/Time.h"
#include "counter/Attempts.h"
#include "settings/Settings.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace zumbrelo {

// A modeless window of its own. The user may delete a recorded attempt (after a question);
// nothing else edits the list. Escape closes it.
class HistoryWindow : public QWidget {
  Q_OBJECT
 public:
  HistoryWindow(QWidget* owner, char decimalSeparator);

  // Every row and the totals, from the settings at `now`.
  void Fill(const TSettings& settings, TDateTime now);
  // The current attempt's row and the totals at `now` (the counter's refresh while shown).
  void RefreshCurrent(const TSettings& settings, TDateTime now);

  QTableWidget* Attempts = nullptr;
  QLabel *LblTotal = nullptr, *LblLongest = nullptr, *LblCount = nullptr;
  QPushButton *BtnDelete = nullptr, *BtnClose = nullptr;

 signals:
  // The user confirmed deleting the attempt at this place of TSettings::History.
  void DeleteConfirmed(std::size_t index);

 private:
  void DeleteClick();
  void SetRow(int row, const AttemptRow& r);
  void ShowTotals();
  char separator_;
  std::vector<AttemptRow> rows_;
};

}  // namespace zumbrelo
