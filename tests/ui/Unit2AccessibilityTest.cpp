// SPDX-License-Identifier: GPL-3.0-or-later
// Accessible names of the settings dialog's controls.

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>

#include "tests/ui/Unit2Fixture.h"

namespace zumbrelo::dialogtest {
namespace {

using DialogAccessibility = DialogFixture;

// Reads the name the way assistive software does. A widget without an interface yields an empty
// string, so the comparison fails instead of the test crashing.
QString AccessibleName(QWidget* widget) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  return iface ? iface->text(QAccessible::Name) : QString();
}

TEST_F(DialogAccessibility, EditsAreNamedByTheirLabelsAndEveryControlHasAName) {
  TForm2* d = Open();
  // An edit between two labels is named by both, as with EdY: the group heading, a space, then the
  // unit behind the field.
  const std::pair<QLineEdit*, const char*> edits[] = {
      {d->EdY, "計時開始日時 年"},
      {d->EdM, "計時開始日時 月"},
      {d->EdD, "計時開始日時 日"},
      {d->EdH, "計時開始日時 時"},
      {d->EdN, "計時開始日時 分"},
      {d->EdCigPerDay, "１日の喫煙本数 本"},
      {d->EdYenPerBox, "煙草20本あたりの値段 円"},
      {d->EdCaptTitle, "タイトル"},
      {d->EdCaptTime, "時間"},
      {d->EdCaptCig, "本数"},
      {d->EdCaptYen, "金額"},
      {d->EdCaptLife, "寿命"},
      {d->EdShowAgain, "秒 経過したら復帰"},
  };
  for (const auto& [edit, name] : edits) EXPECT_EQ(AccessibleName(edit), QString::fromUtf8(name));
  // Ties the table to the dialog: a line edit added without a row here makes the counts differ.
  EXPECT_EQ(d->findChildren<QLineEdit*>().size(), static_cast<qsizetype>(std::size(edits)));

  // Buttons, check boxes and radio items read their captions.
  for (QAbstractButton* button : d->findChildren<QAbstractButton*>()) {
    SCOPED_TRACE(button->text().toStdString());
    // The '&' only marks the shortcut letter and is not part of the name. text() returns a copy,
    // so the button keeps its caption.
    EXPECT_EQ(AccessibleName(button), button->text().remove(QLatin1Char('&')));
    EXPECT_FALSE(AccessibleName(button).isEmpty());
  }
  EXPECT_EQ(AccessibleName(d->PnlCover), QStringLiteral("時刻設定 (T)"));
}

}  // namespace
}  // namespace zumbrelo::dialogtest
