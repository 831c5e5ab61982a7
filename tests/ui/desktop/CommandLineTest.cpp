// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, read before any window system is touched.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include "ui/desktop/CommandLine.h"

namespace zumbrelo {
namespace {

// Runs argument lists through ParseCommandLine and checks the returned exit code and settings file
// against the texts left in out and err. A table covers accepted and refused lists, and a second
// test looks at the wording of help and version. The last test takes file names from bytes to
// QString and back, then passes one through the parser.
struct ArgsCase {
  std::vector<const char*> args;
  // Unset when the command line is accepted and the program may go on; 0 goes with help and
  // version, 2 with a refused list.
  std::optional<int> exitCode;
  // Compared as bytes, so ü is expected as c3 bc. Unset also for "--settings=", which must not
  // come out as an empty name.
  std::optional<std::string> settings;
  // Start of the standard error text; empty: nothing on standard error.
  QString errStart;
};

TEST(CommandLine, Cases) {
  // An error wins over help: "-h" followed by "--bogus" expects 2, not 0.
  const std::vector<ArgsCase> cases = {
      {{}, {}, {}, ""},
      {{"--settings", "conf/a.ini"}, {}, "conf/a.ini", ""},
      {{"-settings", "/x/b c.ini"}, {}, "/x/b c.ini", ""},
      {{"--settings=/x/ü.ini"}, {}, "/x/\xc3\xbc.ini", ""},
      // Qt's own options are left for QApplication.
      {{"-platform", "xcb", "-display", ":7", "-reverse", "--style", "Fusion"}, {}, {}, ""},
      {{"-qwindowgeometry", "100x50+1+2", "--settings", "s.ini"}, {}, "s.ini", ""},
      {{"--bogus"}, 2, {}, "zumbrelo: Unknown option 'bogus'.\n\nUsage: "},
      {{"-x"}, 2, {}, "zumbrelo: Unknown option 'x'.\n\nUsage: "},
      {{"--settings"}, 2, {}, "zumbrelo: Missing value after '--settings'.\n\nUsage: "},
      {{"--settings="}, 2, {}, "zumbrelo: --settings needs a file name.\n\nUsage: "},
      {{"stray"}, 2, {}, "zumbrelo: Unexpected argument 'stray'.\n\nUsage: "},
      {{"--help"}, 0, {}, ""},
      {{"-h", "--bogus"}, 2, {}, "zumbrelo: Unknown option 'bogus'."},
      {{"--version"}, 0, {}, ""},
  };
  for (const ArgsCase& c : cases) {
    // The parser takes the first element as the program's name; without it the first real argument
    // would be skipped.
    QStringList arguments{QStringLiteral("/usr/bin/zumbrelo")};
    for (const char* a : c.args) arguments << QString::fromUtf8(a);
    SCOPED_TRACE(arguments.join(' ').toStdString());
    QString out, err;
    const CommandLine line = ParseCommandLine(arguments, QStringLiteral("9.8.7"), out, err);
    // An unset optional differs from one holding 0, so help cannot pass for a normal start.
    EXPECT_EQ(line.exitCode, c.exitCode);
    EXPECT_EQ(line.settingsFile, c.settings);
    if (c.errStart.isEmpty()) {
      EXPECT_EQ(err, QString());
    } else {
      EXPECT_TRUE(err.startsWith(c.errStart)) << err.toStdString();
      // The usage follows the error, with our options and none of Qt's.
      EXPECT_TRUE(err.contains(QStringLiteral("--settings <FILE>")));
      EXPECT_TRUE(err.contains(QStringLiteral("-h, --help")));
      EXPECT_FALSE(err.contains(QStringLiteral("<value>")));
      // Holds for "-h --bogus" too: no help text is printed once an option is refused.
      EXPECT_EQ(out, QString());
    }
  }
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  QString out, err;
  ParseCommandLine({QStringLiteral("zumbrelo"), QStringLiteral("--help")}, "9.8.7", out, err);
  EXPECT_TRUE(out.contains(QStringLiteral("Usage: ")));
  EXPECT_TRUE(out.contains(QStringLiteral("-v, --version")));
  EXPECT_TRUE(out.contains(QStringLiteral("--settings <FILE>")));
  EXPECT_EQ(err, QString());
  // The comparison below is exact, so the help text must not remain in front of the version.
  out.clear();
  ParseCommandLine({QStringLiteral("zumbrelo"), QStringLiteral("-v")}, "9.8.7", out, err);
  EXPECT_EQ(out, QStringLiteral("Zumbrelo 9.8.7\n"));
  EXPECT_EQ(err, QString());
}

// A file name in any encoding reaches the file system byte for byte.
TEST(ArgumentText, EveryByteComesBack) {
  // Latin-1, UTF-8, Shift-JIS, an encoded surrogate, a byte no UTF-8 has.
  const std::string names[] = {std::string("caf\xe9") + ".ini",  "禁煙.ini",
                               std::string("\x82\xa0") + ".ini", std::string("a\xed\xa0\x80") + "b",
                               "\xf0\x9f\x98\x80\xff",           "plain"};
  for (const std::string& name : names) {
    const QString text = ArgumentText(QByteArrayView(name));
    // A plain UTF-8 decode would turn the lone e9 of the first name into U+FFFD and lose the byte.
    EXPECT_EQ(ArgumentBytes(text), name);
  }
  // Valid UTF-8 stays ordinary readable text.
  EXPECT_EQ(ArgumentText("禁煙"), QStringLiteral("禁煙"));
  CommandLine line;
  QString out, err;
  line = ParseCommandLine({QStringLiteral("zumbrelo"), QStringLiteral("--settings"),
                           ArgumentText(QByteArrayView(names[0]))},
                          QStringLiteral("1"), out, err);
  // The parser itself turns the text back into bytes, so the result ends the trip with e9 intact.
  EXPECT_EQ(line.settingsFile, names[0]);
}

}  // namespace
}  // namespace zumbrelo
