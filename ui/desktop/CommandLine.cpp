// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/CommandLine.h"

#include <QCommandLineParser>
#include <QFile>

namespace zumbrelo {
namespace {

// The options that QGuiApplication, QApplication and the xcb platform take from the command
// line themselves; accepted here unseen so that they reach Qt.
// clang-format off
constexpr const char* kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowtitle", "title", "qwindowicon", "icon", "session", "display", "name", "visual",
    "style", "stylesheet", "qmljsdebugger"};
constexpr const char* kQtFlags[] = {
    "reverse", "widgetcount", "testability", "nograb", "dograb", "sync"};
// clang-format on

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const QString& version, QString& out,
                             QString& err) {
  QCommandLineParser parser;
  // Qt's options are single-dash words (-platform xcb); ours read the same with one dash or two.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(
      QStringLiteral("Zumbrelo, a quit-smoking counter (its window speaks Japanese).\n"
                     "Qt's own options such as -platform and -display are accepted too."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help and exit."));
  const QCommandLineOption showVersion({QStringLiteral("v"), QStringLiteral("version")},
                                       QStringLiteral("Show the version and exit."));
  const QCommandLineOption settings(
      QStringLiteral("settings"),
      QStringLiteral("Keep the settings in FILE instead of beside the program or in "
                     "$XDG_CONFIG_HOME/zumbrelo/."),
      QStringLiteral("FILE"));
  parser.addOption(help);
  parser.addOption(showVersion);
  parser.addOption(settings);
  for (const char* name : kQtOptionsWithValue) {
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : kQtFlags) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }

  const QString usage =
      parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("zumbrelo"));
  CommandLine result;
  auto fail = [&](const QString& error) {
    err = QStringLiteral("zumbrelo: ") + error + QStringLiteral("\n\n") + usage;
    result.exitCode = 2;
    return result;
  };
  if (!parser.parse(arguments)) return fail(parser.errorText());
  if (!parser.positionalArguments().isEmpty())
    return fail(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments()[0]));
  if (parser.isSet(help)) {
    out = usage;
    result.exitCode = 0;
    return result;
  }
  if (parser.isSet(showVersion)) {
    out = QStringLiteral("Zumbrelo %1\n").arg(version);
    result.exitCode = 0;
    return result;
  }
  if (parser.isSet(settings)) {
    const QString file = parser.value(settings);
    if (file.isEmpty()) return fail(QStringLiteral("--settings needs a file name."));
    result.settingsFile = QFile::encodeName(file).toStdString();
  }
  return result;
}

}  // namespace zumbrelo
