// SPDX-License-Identifier: GPL-3.0-or-later
// The command that starts the counter again at the next log-in.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "ui/desktop/Session.h"

namespace zumbrelo {
namespace {

// The restart command names the settings file absolutely, whatever form --settings took.
TEST(RestartCommand, CarriesTheSettingsFileAbsolutely) {
  const QString exe = QStringLiteral("/opt/z/bin/zumbrelo");
  const QString file = QStringLiteral("/home/u/counters/a.ini");
  const struct {
    QStringList given;
    QString settings;
    QStringList expected;
  } cases[] = {
      {{"zumbrelo"}, {}, {exe}},
      {{"zumbrelo", "-display", ":1"}, {}, {exe, "-display", ":1"}},
      {{"./zumbrelo", "--settings", "a.ini"}, file, {exe, "--settings", file}},
      {{"zumbrelo", "-settings", "../a.ini", "-sync"}, file, {exe, "-settings", file, "-sync"}},
      {{"zumbrelo", "--settings=a.ini"}, file, {exe, "--settings=" + file}},
      {{"zumbrelo", "-settings=a.ini"}, file, {exe, "-settings=" + file}},
      {{}, {}, {exe}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given.join(' ').toStdString());
    EXPECT_EQ(RestartCommand(c.given, exe, c.settings), c.expected);
  }
}

// The session's tag follows the program, as in Qt's own restart command; a tag of an earlier
// session that the arguments still carry gives way to this one.
TEST(RestartCommand, CarriesTheSessionTag) {
  const QString exe = QStringLiteral("/usr/bin/zumbrelo");
  const QString file = QStringLiteral("/home/u/a.ini");
  const QString tag = QStringLiteral("10a1b2c3d4e5f6000171234567890123456789_1767369600_123456");
  const struct {
    QStringList given;
    QString settings;
    QString tag;
    QStringList expected;
  } cases[] = {
      {{"zumbrelo"}, {}, tag, {exe, "-session", tag}},
      {{"zumbrelo", "--settings", "a.ini"}, file, tag, {exe, "-session", tag, "--settings", file}},
      {{"zumbrelo", "-session", "old_1", "-sync"}, {}, tag, {exe, "-session", tag, "-sync"}},
      {{"zumbrelo", "-sync", "-session"}, {}, tag, {exe, "-session", tag, "-sync"}},
      {{"zumbrelo", "-session", "old_1"}, {}, {}, {exe}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given.join(' ').toStdString());
    EXPECT_EQ(RestartCommand(c.given, exe, c.settings, c.tag), c.expected);
  }
}

}  // namespace
}  // namespace zumbrelo
