// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace zumbrelo {

// The application id shared by the desktop entry, the icon, the metainfo and the package.
inline constexpr const char* kAppId = "io.github.zumbrelo.Zumbrelo";

struct CommandLine {
  // Set when the program ends here: 0 after --help or --version, 2 after a bad command line.
  std::optional<int> exitCode;
  // The FILE of --settings, as file-name bytes.
  std::optional<std::string> settingsFile;
  // Qt's -display and -platform, when given.
  std::optional<std::string> display;
  std::optional<QString> platform;
};

// A command-line argument as text without losing a byte: well-formed UTF-8 as its characters,
// every other byte as the lone surrogate U+DC00 + byte, which ArgumentBytes turns back into it.
// A file name in any encoding thus reaches the file system as it was typed.
QString ArgumentText(QByteArrayView bytes);
std::string ArgumentBytes(const QString& text);

// Reads the command line before any window system is touched, so --help and --version work
// without a display. Qt's own options (-platform, -display, ...) pass through for QApplication.
// What the user asked to see goes to `out`, errors with the usage to `err`.
CommandLine ParseCommandLine(const QStringList& arguments, const QString& version, QString& out,
                             QString& err);

}  // namespace zumbrelo
