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

}  // namespace
}  // namespace zumbrelo
