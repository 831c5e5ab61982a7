// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/Fonts.h"

#include <algorithm>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

namespace zumbrelo {
namespace {

QFont MakeFont(const QString& named, const QString& installed, int pixels) {
  // The named faces are normally missing here: look them up in the family list that Qt read at
  // its start, not through hasFamily(), whose alias resolution asks fontconfig afresh.
  static const QStringList present = QFontDatabase::families();
  QStringList families;
  if (present.contains(named, Qt::CaseInsensitive)) families << named;
  families << installed;
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

const QFont& ProportionalFont() {
  static const QFont font =
      MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), 12);
  return font;
}

const QFont& FixedFont() {
  static const QFont font = [] {
    QFont f = MakeFont(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"), 13);
    f.setFixedPitch(true);
    f.setStyleHint(QFont::Monospace);
    return f;
  }();
  return font;
}

void FitLabelWidth(QLabel* label, int designedWidth) {
  label->resize(std::max(designedWidth, label->fontMetrics().horizontalAdvance(label->text())),
                label->height());
}

}  // namespace zumbrelo
