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
// These take no value. Listed among the options above, each would swallow the argument after it.
constexpr const char* kQtFlags[] = {
    "reverse", "widgetcount", "testability", "nograb", "dograb", "sync"};
// clang-format on

// The length of the well-formed UTF-8 sequence at `at`, 0 when there is none.
qsizetype Utf8Length(QByteArrayView bytes, qsizetype at) {
  auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  qsizetype length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  // The leads 0xC0 and 0xC1 are left out, since they could only spell ASCII in two bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // A smaller second byte would spell a character below U+0800, which has a shorter form; 0x90
    // after 0xF0 likewise keeps out what lies below U+10000.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    // F4 8F BF BF is U+10FFFF, the last code point.
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested first, so a sequence cut off at the end of the argument returns 0 before
  // its second byte is read.
  if (at + length > bytes.size() || byte(1) < low || byte(1) > high) return 0;
  for (qsizetype i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

}  // namespace

QString ArgumentText(QByteArrayView bytes) {
  QString text;
  for (qsizetype at = 0; at < bytes.size();) {
    const qsizetype length = Utf8Length(bytes, at);
    if (length == 0) {
      // Only bytes from 0x80 up get here, as ASCII has length 1. A lone 0xE9 becomes U+DCE9.
      text += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[at])));
      // Just one byte is passed over, so the next is tried as a lead itself: in E9 41 the 41 still
      // comes out as "A".
      ++at;
      continue;
    }
    text += QString::fromUtf8(bytes.sliced(at, length));
    at += length;
  }
  return text;
}

std::string ArgumentBytes(const QString& text) {
  std::string bytes;
  QString run;
  // Ordinary characters gather in `run` and must be written out before a raw byte is appended, or
  // the bytes would change order.
  auto flush = [&] {
    bytes += run.toUtf8().toStdString();
    run.clear();
  };
  for (const QChar c : text) {
    if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF) {
      flush();
      bytes += static_cast<char>(c.unicode() - 0xDC00);
    } else {
      run += c;
    }
  }
  // What follows the last raw byte, or the whole text when there was none, is still in `run`.
  flush();
  return bytes;
}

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
    // The value name is what makes the option take a value. Without it the "xcb" of "-platform
    // xcb" would be left as a positional argument and refused below.
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : kQtFlags) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }

  // Taken once all options are added, so the help lists ours. Qt writes the placeholder when no
  // application object exists yet, as is the case this early.
  const QString usage =
      parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("zumbrelo"));
  CommandLine result;
  auto fail = [&](const QString& error) {
    err = QStringLiteral("zumbrelo: ") + error + QStringLiteral("\n\n") + usage;
    result.exitCode = 2;
    return result;
  };
  // parse() only reports an unknown option or a missing value; process() would print and end the
  // program itself, bypassing `out`, `err` and exitCode.
  if (!parser.parse(arguments)) return fail(parser.errorText());
  // Tested before help and version, so "--help extra" is an error with status 2.
  if (!parser.positionalArguments().isEmpty())
    return fail(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments()[0]));
  // Help wins over version when both are given, and either returns before --settings is looked at,
  // so an empty file name beside --help is no error.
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
    // "--settings=" parses well but yields an empty value, which is refused here rather than
    // passed on as a file name.
    if (file.isEmpty()) return fail(QStringLiteral("--settings needs a file name."));
    result.settingsFile = ArgumentBytes(file);
  }
  // Only copied for the caller: `arguments` is not changed. A field stays nullopt when its option
  // was not given.
  if (parser.isSet(QStringLiteral("display")))
    result.display = ArgumentBytes(parser.value(QStringLiteral("display")));
  if (parser.isSet(QStringLiteral("platform")))
    result.platform = parser.value(QStringLiteral("platform"));
  // exitCode is still unset here, which tells the caller to go on with the start.
  return result;
}

}  // namespace zumbrelo
