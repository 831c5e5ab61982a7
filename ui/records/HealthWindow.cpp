// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/records/HealthWindow.h"

#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Texts.h"
#include "counter/Health.h"
#include "ui/shared/Fonts.h"
#include "ui/shared/Text.h"

namespace zumbrelo {
namespace {

// The flags leave out editing: a cell can be selected but not changed.
QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return item;
}

}  // namespace

// With Qt::Window the widget is a top-level window although it has an owner, which still deletes
// it.
HealthWindow::HealthWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("HealthWindow"));
  setWindowTitle(FromSjis(Sjis(Txt::HealthTitle)));
  // Closing only hides the window, so the same object and its table can be shown again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFont(ProportionalFont());

  // Row i stands for HealthSteps()[i]. Refresh relies on this, as it uses the row number as the
  // index into the states.
  Steps = new QTableWidget(static_cast<int>(HealthSteps().size()), 3, this);
  Steps->setObjectName(QStringLiteral("HealthSteps"));
  Steps->setAccessibleName(FromSjis(Sjis(Txt::HealthTitle)));
  Steps->setHorizontalHeaderLabels({FromSjis(Sjis(Txt::HealthAfter)),
                                    FromSjis(Sjis(Txt::HealthWhat)),
                                    FromSjis(Sjis(Txt::HealthState))});
  Steps->verticalHeader()->setVisible(false);
  Steps->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Steps->setSelectionBehavior(QAbstractItemView::SelectRows);
  Steps->setWordWrap(true);
  Steps->setTextElideMode(Qt::ElideNone);
  Steps->setFont(ProportionalFont());
  Steps->horizontalHeader()->setFont(ProportionalFont());
  for (std::size_t i = 0; i < HealthSteps().size(); ++i) {
    const int row = static_cast<int>(i);
    Steps->setItem(row, 0, Cell(FromSjis(HealthAfterText(HealthSteps()[i]))));
    Steps->setItem(row, 1, Cell(FromSjis(HealthWhatText(i))));
    // The state cell is created empty here because Refresh uses item(row, 2) without checking for
    // null.
    Steps->setItem(row, 2, Cell(QString()));
  }
  QHeaderView* header = Steps->horizontalHeader();
  // The outer columns take the width of their text and the description gets the rest. It wraps
  // there, and the row heights follow its lines.
  header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(1, QHeaderView::Stretch);
  header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  Steps->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

  LblSources = new QLabel(FromSjis(Sjis(Txt::AboutSources)), this);
  LblSources->setObjectName(QStringLiteral("LblSources"));
  LblSources->setAccessibleName(LblSources->text());
  LblSources->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Steps, 1);
  layout->addWidget(LblSources);
  // Room for every step (one description wraps) without a scroll bar or an empty tail.
  resize(760, 330);

  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
}

void HealthWindow::Refresh(TDateTime start, TDateTime now) {
  // StartUnset and 0.0 both mean no start. The states are then an empty list, so the loop must not
  // index it and clears the cells instead.
  const bool set = start != StartUnset && start != 0.0;
  const std::vector<HealthState> states =
      set ? HealthStates(start, now) : std::vector<HealthState>();
  for (int row = 0; row < Steps->rowCount(); ++row) {
    const QString text =
        set ? FromSjis(HealthStateText(states[static_cast<std::size_t>(row)])) : QString();
    QTableWidgetItem* item = Steps->item(row, 2);
    // Refresh runs along with the counter, but a state rarely changes. Writing only a different
    // text spares the table a repaint and a new measuring of its columns and rows.
    if (item->text() != text) item->setText(text);
  }
}

}  // namespace zumbrelo
