// SPDX-License-Identifier: GPL-3.0-or-later
// バージョン情報: the program's name, version, licence and where the health facts come from.
#pragma once

#include <QString>

class QWidget;

namespace zumbrelo {

// The box's text for this version.
QString AboutText(const QString& version);
// Opens the box (modeless, deleted when closed).
void ShowAbout(QWidget* owner);

}  // namespace zumbrelo
