// SPDX-License-Identifier: GPL-3.0-or-later
// The one conversion between the program's CP932 texts and Qt's, at the UI edge.
#pragma once

#include <string>

#include <QString>

namespace zumbrelo {

// CP932 bytes <-> Qt text.
QString FromSjis(const std::string& cp932);
std::string ToSjis(const QString& text);

// The locale's decimal separator for the core: '.' when it is not a single ASCII character.
char DecimalSeparator();

}  // namespace zumbrelo
