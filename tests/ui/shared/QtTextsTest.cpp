// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QStringList>
#include <QTranslator>

#include "ui/shared/QtTexts.h"

namespace zumbrelo {
namespace {

// The context menu's entries without their mnemonic ("(&U)") and shortcut ("\tCtrl+Z").
QStringList EditMenuTexts() {
  QLineEdit edit(QStringLiteral("abc"));
  edit.selectAll();
  const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    QString text = action->text().section(QLatin1Char('\t'), 0, 0);
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
    text.remove(QLatin1Char('&'));
    texts << text;
  }
  return texts;
}

// The edit fields' menu reads in Japanese under an English locale too; without the translation
// it reads in English (the control that shows the menu is Qt's).
TEST(QtJapanese, EditMenuReadsInJapaneseWhateverTheLocale) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(EditMenuTexts().first(), QStringLiteral("Undo"));
  QTranslator* translator = LoadQtJapanese();
  ASSERT_NE(translator, nullptr) << "qtbase_ja is not installed (qt6-translations-l10n)";
  const QStringList texts = EditMenuTexts();
  QCoreApplication::removeTranslator(translator);
  delete translator;
  QLocale::setDefault(before);
  EXPECT_EQ(texts, (QStringList{"元に戻す", "やり直す", "切り取り", "コピー", "貼り付け", "削除",
                                "すべてを選択"}));
}

}  // namespace
}  // namespace zumbrelo
