// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/Autostart.h"

#include <gtest/gtest.h>

#include <string>

namespace zumbrelo {
namespace {

const std::string kEntry =
    "[Desktop Entry]\nType=Application\nName=Zumbrelo\nExec=zumbrelo\nTryExec=zumbrelo\n"
    "Icon=io.github.zumbrelo.Zumbrelo\n\n[Desktop Action New]\nExec=zumbrelo --new\n";

TEST(AutostartPath, TheConfigFolderOfTheUser) {
  EXPECT_EQ(AutostartPath(std::string("/x/conf"), "/home/u", "a.desktop"),
            "/x/conf/autostart/a.desktop");
  EXPECT_EQ(AutostartPath(std::nullopt, "/home/u", "a.desktop"),
            "/home/u/.config/autostart/a.desktop");
  EXPECT_EQ(AutostartPath(std::string("relative"), "/home/u", "a.desktop"),
            "/home/u/.config/autostart/a.desktop");
  EXPECT_EQ(AutostartPath(std::string(""), "/home/u", "a.desktop"),
            "/home/u/.config/autostart/a.desktop");
  EXPECT_EQ(AutostartPath(std::nullopt, "", "a.desktop"), "");
}

TEST(AutostartEntry, AnInstalledCopyKeepsTheEntry) {
  EXPECT_EQ(AutostartEntry(kEntry, true, "/usr/bin/zumbrelo", "/home/u/.config/zumbrelo/x.ini"),
            kEntry);
}

TEST(AutostartEntry, AnotherCopyNamesItselfAndItsFile) {
  EXPECT_EQ(AutostartEntry(kEntry, false, "/opt/z b/Zumbrelo", "/opt/z b/Zumbrelo.ini"),
            "[Desktop Entry]\nType=Application\nName=Zumbrelo\n"
            "Exec=\"/opt/z b/Zumbrelo\" --settings \"/opt/z b/Zumbrelo.ini\"\n"
            "Icon=io.github.zumbrelo.Zumbrelo\n\n[Desktop Action New]\nExec=zumbrelo --new\n");
}

TEST(ExecArgument, QuotesAsDesktopEntriesDo) {
  EXPECT_EQ(ExecArgument("/a/b"), "\"/a/b\"");
  EXPECT_EQ(ExecArgument("100%"), "\"100%%\"");
  EXPECT_EQ(ExecArgument("a\"b"), "\"a\\\\\"b\"");  // \" then each backslash doubled
  EXPECT_EQ(ExecArgument("$HOME`x`"), "\"\\\\$HOME\\\\`x\\\\`\"");
  EXPECT_EQ(ExecArgument("a\\b"), "\"a\\\\\\\\b\"");  // a literal backslash is four
}

TEST(AutostartActive, PresentAndNotHidden) {
  EXPECT_FALSE(AutostartActive(std::nullopt));
  EXPECT_TRUE(AutostartActive(kEntry));
  EXPECT_FALSE(AutostartActive("[Desktop Entry]\nExec=x\nHidden=true\n"));
  EXPECT_FALSE(AutostartActive("[Desktop Entry]\nHidden = true\n"));
  EXPECT_TRUE(AutostartActive("[Desktop Entry]\nHidden=false\n"));
  // Only the main group's key counts.
  EXPECT_TRUE(AutostartActive("[Desktop Entry]\nExec=x\n[Desktop Action A]\nHidden=true\n"));
}

}  // namespace
}  // namespace zumbrelo
