// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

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
};

// Reads the command line before any window system is touched, so --help and --version work
// without a display. Qt's own options (-platform, -display, ...) pass through for QApplication.
// What the user asked to see goes to `out`, errors with the usage to `err`.
CommandLine ParseCommandLine(const QStringList& arguments, const QString& version, QString& out,
                             QString& err);

}  // namespace zumbrelo
