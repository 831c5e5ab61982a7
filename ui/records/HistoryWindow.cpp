// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/records/HistoryWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Texts.h"
#include "counter/Attempts.h"
#include "counter/Health.h"
#include "ui/shared/Fonts.h"
#include "ui/shared/MessageBox.h"
#include "ui/shared/Text.h"

namespace zumbrelo {
namespace {

// The role under which a row's first cell keeps the attempt's index, the value that
// DeleteConfirmed passes on. Rows without an index have no data there, which is how they are kept
// from being deleted.
constexpr int kIndexRole = Qt::UserRole;

QTableWidgetItem* Cell(const QString& text, Qt::Alignment align = Qt::AlignLeft) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setTextAlignment(align | Qt::AlignVCenter);
  return item;
}

// "削除(&D)" as a screen reader says it.
QString WithoutMnemonic(QString text) {
  // The first pattern drops a whole "(&D)", so "削除(&D)" becomes "削除". The second drops a lone
  // ampersand, so "&Close" becomes "Close".
  return text.remove(QRegularExpression(QStringLiteral("\\(&.\\)"))).remove(QLatin1Char('&'));
}

QString Labelled(Txt label, const std::string& value) {
  return FromSjis(Sjis(label)) + QStringLiteral(": ") + FromSjis(value);
}

}  // namespace

// Builds an empty table; rows and totals come with Fill. The separator is kept because both Fill
// and RefreshCurrent pass it on when they compute rows.
HistoryWindow::HistoryWindow(QWidget* owner, char decimalSeparator)
    : QWidget(owner, Qt::Window), separator_(decimalSeparator) {
  setObjectName(QStringLiteral("HistoryWindow"));
  setWindowTitle(FromSjis(Sjis(Txt::HistoryTitle)));
  setFont(ProportionalFont());

  Attempts = new QTableWidget(0, 5, this);
  Attempts->setObjectName(QStringLiteral("HistoryAttempts"));
  Attempts->setAccessibleName(FromSjis(Sjis(Txt::HistoryTitle)));
  Attempts->setHorizontalHeaderLabels(
      {FromSjis(Sjis(Txt::HistoryStart)), FromSjis(Sjis(Txt::HistoryEnd)),
       FromSjis(Sjis(Txt::HistoryLength)), FromSjis(Sjis(Txt::CaptionCigs)),
       FromSjis(Sjis(Txt::CaptionYens))});
  Attempts->verticalHeader()->setVisible(false);
  Attempts->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Attempts->setSelectionBehavior(QAbstractItemView::SelectRows);
  Attempts->setSelectionMode(QAbstractItemView::SingleSelection);
  Attempts->setFont(ProportionalFont());
  Attempts->horizontalHeader()->setFont(ProportionalFont());
  Attempts->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  Attempts->horizontalHeader()->setStretchLastSection(true);
  // Fixed rows: thousands of attempts are laid out without measuring each one.
  Attempts->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // One line of text and 8 pixels of space. The height doesn't follow the content, so a cell has
  // to fit on one line.
  Attempts->verticalHeader()->setDefaultSectionSize(QFontMetrics(ProportionalFont()).height() + 8);

  LblTotal = new QLabel(this);
  LblLongest = new QLabel(this);
  LblCount = new QLabel(this);
  LblTotal->setObjectName(QStringLiteral("LblTotal"));
  LblLongest->setObjectName(QStringLiteral("LblLongest"));
  LblCount->setObjectName(QStringLiteral("LblCount"));

  BtnDelete = new QPushButton(FromSjis(Sjis(Txt::HistoryDelete)), this);
  BtnDelete->setObjectName(QStringLiteral("BtnDelete"));
  // Nothing is selected yet; the selection handler below enables the button.
  BtnDelete->setEnabled(false);
  BtnClose = new QPushButton(FromSjis(Sjis(Txt::HistoryClose)), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  for (QPushButton* b : {BtnDelete, BtnClose}) b->setAccessibleName(WithoutMnemonic(b->text()));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BtnDelete);
  buttons->addWidget(BtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Attempts, 1);
  layout->addWidget(LblTotal);
  layout->addWidget(LblLongest);
  layout->addWidget(LblCount);
  layout->addLayout(buttons);
  resize(660, 380);

  connect(Attempts, &QTableWidget::itemSelectionChanged, this, [this] {
    const QList<QTableWidgetItem*> selected = Attempts->selectedItems();
    // The button works only for a row that carries an index, the same condition that DeleteClick
    // checks again.
    BtnDelete->setEnabled(!selected.isEmpty() && selected.first()->data(kIndexRole).isValid());
  });
  connect(BtnDelete, &QPushButton::clicked, this, &HistoryWindow::DeleteClick);
  connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
}

// Fills a row with new cells. The table owns them and deletes the ones they replace, so pointers
// to a row's old items are invalid afterwards.
void HistoryWindow::SetRow(int row, const AttemptRow& r) {
  auto* start = Cell(FromSjis(DateTimeText(r.Start)));
  if (r.Index) start->setData(kIndexRole, static_cast<qulonglong>(*r.Index));
  Attempts->setItem(row, 0, start);
  Attempts->setItem(
      row, 1,
      Cell(r.Current ? FromSjis(Sjis(Txt::HistoryOngoing)) : FromSjis(DateTimeText(r.End))));
  Attempts->setItem(row, 2, Cell(FromSjis(BreakdownText(r.Length))));
  Attempts->setItem(row, 3, Cell(FromSjis(r.FreeCigs + Sjis(Txt::CigUnit)), Qt::AlignRight));
  Attempts->setItem(row, 4, Cell(FromSjis(r.FreeYens + Sjis(Txt::Yen)), Qt::AlignRight));
}

// Computed from rows_, not from the table, so rows_ has to be up to date before the call. The
// accessible names are set again because they don't follow the labels' text.
void HistoryWindow::ShowTotals() {
  const AttemptTotals totals = Totals(rows_);
  LblTotal->setText(Labelled(Txt::HistoryTotal, SpanText(totals.TotalMs)));
  LblLongest->setText(Labelled(Txt::HistoryLongest, BreakdownText(totals.Longest)));
  LblCount->setText(
      Labelled(Txt::HistoryCount, std::to_string(totals.Count) + Sjis(Txt::HistoryCountUnit)));
  for (QLabel* l : {LblTotal, LblLongest, LblCount}) l->setAccessibleName(l->text());
}

void HistoryWindow::Fill(const TSettings& settings, TDateTime now) {
  rows_ = AttemptRows(settings, now, separator_);
  // Read before the table is emptied. The selection is restored by position, not by attempt: when
  // row 3 of 5 goes, the next attempt moves up and is selected; when row 4, the last, goes,
  // nothing is selected again.
  const int selected = Attempts->currentRow();
  // Painting is held back until all rows are in place, so a long list is drawn once.
  Attempts->setUpdatesEnabled(false);
  Attempts->clearContents();
  Attempts->setRowCount(static_cast<int>(rows_.size()));
  for (std::size_t i = 0; i < rows_.size(); ++i) SetRow(static_cast<int>(i), rows_[i]);
  if (selected >= 0 && selected < Attempts->rowCount()) Attempts->selectRow(selected);
  Attempts->setUpdatesEnabled(true);
  ShowTotals();
}

// Updates only the running attempt, which is expected in the first row. Other changes to the
// attempts need Fill. Without a running attempt, in the rows or in the settings, the table stays
// as it is.
void HistoryWindow::RefreshCurrent(const TSettings& settings, TDateTime now) {
  if (rows_.empty() || !rows_.front().Current) return;
  const std::optional<AttemptRow> current = CurrentAttempt(settings, now, separator_);
  if (!current) return;
  const AttemptRow& before = rows_.front();
  // Lengths are compared as displayed, so a change too small to alter the text leaves the cells
  // alone. This has to come before the assignment below: `before` refers to rows_.front() and
  // would then show the new values.
  const bool same = BreakdownText(before.Length) == BreakdownText(current->Length) &&
                    before.FreeCigs == current->FreeCigs && before.FreeYens == current->FreeYens;
  rows_.front() = *current;
  if (same) return;
  // The row's items are about to be replaced, so its selection is noted and set again afterwards.
  const bool wasSelected = Attempts->currentRow() == 0;
  SetRow(0, *current);
  if (wasSelected) Attempts->selectRow(0);
  ShowTotals();
}

// Only asks and reports: the row stays until the receiver of DeleteConfirmed has removed the
// attempt and Fill is called.
void HistoryWindow::DeleteClick() {
  const QList<QTableWidgetItem*> selected = Attempts->selectedItems();
  if (selected.isEmpty()) return;
  // Copied out before the question is asked, so nothing after the answer depends on the item still
  // existing.
  const QVariant index = selected.first()->data(kIndexRole);
  if (!index.isValid()) return;
  if (!AskYesNo(FromSjis(Sjis(Txt::HistoryDeleteAsk)), this)) return;
  emit DeleteConfirmed(static_cast<std::size_t>(index.toULongLong()));
}

}  // namespace zumbrelo
