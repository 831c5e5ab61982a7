// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/Text.h"

#include <QLocale>

#include "base/Cp932.h"

namespace zumbrelo {

QString FromSjis(const std::string& cp932) {
  return QString::fromStdString(Cp932ToUtf8(cp932));
}

std::string ToSjis(const QString& text) {
  return Utf8ToCp932(text.toStdString());
}

char DecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  // Accepts one visible ASCII character, 0x21 to 0x7E, so the cast to char loses nothing: "," is
  // returned as it is, while U+066B gives '.'.
  if (point.size() == 1 && point.front().unicode() > 0x20 && point.front().unicode() < 0x7F)
    return static_cast<char>(point.front().unicode());
  return '.';
}

}  // namespace zumbrelo
